// The music player through the real wave-out path: HOME holds an ALSA set-up whose default
// device writes what it plays to out.raw (16-bit stereo at 44100 Hz), which the tests read.
#include "MirqBgmPlayer.h"
#include "MirqLog.h"
#include "support/TestSupport.h"

#include <ogg/ogg.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const size_t kTuneFrames = 44100;  // tone_play.ogg: 1 s of 44100 Hz stereo

std::string Fixture(const char* name)
{
    return std::string(ZV_AUDIO_FIXTURES) + "/" + name;
}

std::string Played()
{
    return std::string(ZV_AUDIO_HOME) + "/out.raw";
}

// Frames of the device's output that are not silence; none before the device first opens.
size_t SoundingFrames()
{
    std::string raw = zvtest::ReadFile(Played());
    size_t frames = raw.size() / 4;
    size_t sounding = 0;
    for (size_t i = 0; i < frames; ++i) {
        uint32_t frame;
        std::memcpy(&frame, &raw[i * 4], 4);
        if (frame != 0) {
            ++sounding;
        }
    }
    return sounding;
}

// Waits, at most a minute, for the device to have played `frames` frames of sound.
bool WaitForSound(size_t frames)
{
    for (int i = 0; i < 1200; ++i) {
        if (SoundingFrames() >= frames) {
            return true;
        }
        Sleep(50);
    }
    return false;
}

std::string MusicFailed(const std::string& file)
{
    return "Err :曲ファイル[" + file + "]が読み込めません。ErrorCode[000B0001]\n";
}

std::string MusicCut(const std::string& file)
{
    return "Err :曲ファイル[" + file + "]が途中で切れています。ErrorCode[000B0002]\n";
}

bool WaitForLoopCount(const CMirqBgmPlayer& player, int count)
{
    for (int i = 0; i < 1200; ++i) {
        if (player.GetLoopCount() == count) {
            return true;
        }
        Sleep(50);
    }
    return false;
}

struct OggPacket {
    std::string bytes;
    ogg_int64_t granule;
};

// The source tune written again, ending in a page of its own whose one packet is no audio
// (its first bit is set) and longer than one read of the file: the step that meets the end
// of the stream then has no samples to queue.
void WriteTuneEndingWithoutSamples(const std::string& source, const std::string& target)
{
    std::string in = zvtest::ReadFile(source);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::memcpy(ogg_sync_buffer(&sync, static_cast<long>(in.size())), in.data(), in.size());
    ogg_sync_wrote(&sync, static_cast<long>(in.size()));
    ogg_stream_state reader;
    ogg_page page;
    ogg_packet packet;
    std::vector<OggPacket> packets;
    int serial = -1;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (serial < 0) {
            serial = ogg_page_serialno(&page);
            ogg_stream_init(&reader, serial);
        }
        ogg_stream_pagein(&reader, &page);
        while (ogg_stream_packetout(&reader, &packet) == 1) {
            packets.push_back({ std::string(reinterpret_cast<const char*>(packet.packet), packet.bytes),
                                packet.granulepos });
        }
    }
    ogg_stream_clear(&reader);
    ogg_sync_clear(&sync);
    packets.push_back({ std::string(6000, '\x01'), packets.back().granule });

    ogg_stream_state writer;
    ogg_stream_init(&writer, serial);
    std::string out;
    auto take = [&](int (*next)(ogg_stream_state*, ogg_page*)) {
        while (next(&writer, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), page.header_len);
            out.append(reinterpret_cast<const char*>(page.body), page.body_len);
        }
    };
    for (size_t i = 0; i < packets.size(); ++i) {
        bool last = i + 1 == packets.size();
        ogg_packet p = {};
        p.packet = reinterpret_cast<unsigned char*>(&packets[i].bytes[0]);
        p.bytes = static_cast<long>(packets[i].bytes.size());
        p.b_o_s = i == 0;
        p.e_o_s = last;
        p.granulepos = packets[i].granule;
        p.packetno = static_cast<ogg_int64_t>(i);
        if (last) {
            take(ogg_stream_flush);  // the last audio page ends before the odd packet
        }
        ogg_stream_packetin(&writer, &p);
        // The identification header has a page to itself; the other two end theirs.
        take(i == 0 || i == 2 || last ? ogg_stream_flush : ogg_stream_pageout);
    }
    ogg_stream_clear(&writer);
    zvtest::WriteFile(target, out);
}

// Each test starts with no output from the one before.
class BgmPlayer : public ::testing::Test {
protected:
    void SetUp() override { std::remove(Played().c_str()); }
};

} // namespace

TEST_F(BgmPlayer, StateLoopCountAndVolumeChangeAsAsked)
{
    CMirqBgmPlayer player;
    EXPECT_TRUE(CMirqBgmPlayer::HasDevice());
    EXPECT_EQ(player.GetState(), MirqBgmStopped);
    EXPECT_EQ(player.GetLoopCount(), 0);
    EXPECT_FLOAT_EQ(player.GetVolume(), 1.0f);

    ASSERT_TRUE(player.Play(Fixture("tone_play.ogg").c_str()));
    EXPECT_EQ(player.GetState(), MirqBgmPaused);  // starts at the next Resume
    EXPECT_TRUE(player.SetLoopCount(2));
    EXPECT_FALSE(player.SetLoopCount(-1));
    EXPECT_EQ(player.GetLoopCount(), 2);
    EXPECT_FALSE(player.SetVolume(1.5f));
    EXPECT_FLOAT_EQ(player.GetVolume(), 1.0f);
    EXPECT_TRUE(player.SetVolume(0.5f));
    EXPECT_FLOAT_EQ(player.GetVolume(), 0.5f);
    EXPECT_TRUE(player.SetVolume(1.0f));
    EXPECT_FLOAT_EQ(player.GetVolume(), 1.0f);

    EXPECT_TRUE(player.Resume());
    EXPECT_EQ(player.GetState(), MirqBgmPlaying);
    EXPECT_TRUE(player.Pause());
    EXPECT_EQ(player.GetState(), MirqBgmPaused);
    EXPECT_TRUE(player.Resume());

    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(player.GetState(), MirqBgmStopped);
    EXPECT_EQ(player.GetLoopCount(), 0);
    EXPECT_TRUE(player.Stop());  // nothing left to close
    EXPECT_EQ(player.GetState(), MirqBgmStopped);
}

TEST_F(BgmPlayer, FilesThatCannotPlayAreRefusedAndLogged)
{
    std::string dir = zvtest::FreshDir();
    std::string log = dir + "/bgm.log";
    MirqLogOpen(log.c_str(), 0);
    std::string text = dir + "/text.ogg";
    zvtest::WriteFile(text, "not an Ogg file");
    // A real tune cut inside its second page: the comment and set-up headers never end.
    std::string cut = dir + "/cut.ogg";
    zvtest::WriteFile(cut, zvtest::ReadFile(Fixture("tone_play.ogg")).substr(0, 200));
    const std::string files[] = { dir + "/missing.ogg", text, cut };
    CMirqBgmPlayer player;
    std::string expected;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(player.Play(file.c_str()));
        player.SetLoopCount(0);
        player.Resume();
        EXPECT_TRUE(player.Stop());
        expected += MusicFailed(file);
    }
    EXPECT_EQ(SoundingFrames(), 0u);
    // The refused files are not held open.
    EXPECT_EQ(std::remove(text.c_str()), 0);
    EXPECT_EQ(std::remove(cut.c_str()), 0);
    EXPECT_EQ(zvtest::ReadFile(log, false), expected);
    MirqLogOpen("", 0);
}

TEST_F(BgmPlayer, AFileAskedForAgainAndAgainIsLoggedOnceUntilAnotherIsAsked)
{
    std::string dir = zvtest::FreshDir();
    std::string log = dir + "/bgm.log";
    MirqLogOpen(log.c_str(), 0);
    std::string bad = dir + "/bad.ogg";
    zvtest::WriteFile(bad, "not an Ogg file");
    std::string missing = dir + "/missing.ogg";
    CMirqBgmPlayer player;
    // As a script that asks for its tune in every frame.
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_FALSE(player.Play(bad.c_str()));
    }
    EXPECT_EQ(zvtest::ReadFile(log, false), MusicFailed(bad));
    // A tune that plays, or another file that fails, in between: the next ask is a new failure.
    ASSERT_TRUE(player.Play(Fixture("tone_play.ogg").c_str()));
    EXPECT_FALSE(player.Play(bad.c_str()));
    EXPECT_FALSE(player.Play(missing.c_str()));
    EXPECT_FALSE(player.Play(missing.c_str()));
    EXPECT_FALSE(player.Play(bad.c_str()));
    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(zvtest::ReadFile(log, false), MusicFailed(bad) + MusicFailed(bad) + MusicFailed(missing) + MusicFailed(bad));
    MirqLogOpen("", 0);
}

TEST_F(BgmPlayer, ATuneCutAfterItsHeadersPlaysAsFarAsItGoesAndIsLoggedOnce)
{
    std::string dir = zvtest::FreshDir();
    std::string log = dir + "/bgm.log";
    MirqLogOpen(log.c_str(), 0);
    // Without its last page, where the stream ends: near three seconds are left.
    std::string whole = zvtest::ReadFile(Fixture("tone_stereo_low.ogg"));
    std::string cut = dir + "/cut.ogg";
    zvtest::WriteFile(cut, whole.substr(0, whole.rfind("OggS")));
    CMirqBgmPlayer player;
    for (int ask = 0; ask < 3; ++ask) {
        ASSERT_TRUE(player.Play(cut.c_str()));
    }
    player.SetLoopCount(0);
    player.Resume();
    EXPECT_TRUE(WaitForSound(kTuneFrames / 8)) << "what there is of it plays";
    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(zvtest::ReadFile(log, false), MusicCut(cut));
    // A whole tune in between: the next ask is told again.
    ASSERT_TRUE(player.Play(Fixture("tone_play.ogg").c_str()));
    ASSERT_TRUE(player.Play(cut.c_str()));
    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(zvtest::ReadFile(log, false), MusicCut(cut) + MusicCut(cut));
    MirqLogOpen("", 0);
}

TEST_F(BgmPlayer, PlaysTheTuneLoopCountPlusOneTimesThenFallsSilent)
{
    struct PassCase {
        const char* name;
        int loopCount;  // -1: not set, Play leaves 0
        bool pauseMidway;
        size_t passes;
    };
    const PassCase cases[] = {
        { "once by default", -1, false, 1 },
        { "loop count 2", 2, false, 3 },
        { "paused and resumed where it stopped", -1, true, 1 },
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(Played().c_str());
        CMirqBgmPlayer player;
        ASSERT_TRUE(player.Play(Fixture("tone_play.ogg").c_str()));
        if (c.loopCount >= 0) {
            ASSERT_TRUE(player.SetLoopCount(c.loopCount));
        }
        ASSERT_TRUE(player.Resume());
        if (c.pauseMidway) {
            ASSERT_TRUE(WaitForSound(kTuneFrames / 4));
            ASSERT_TRUE(player.Pause());
            EXPECT_EQ(player.GetState(), MirqBgmPaused);
            // The decoder runs up to four buffers ahead of the device, so the last pass
            // may already be queued (-1); a pause never rewinds the count.
            EXPECT_LE(player.GetLoopCount(), 0);
            ASSERT_TRUE(player.Resume());
        }
        ASSERT_TRUE(WaitForLoopCount(player, -1));
        // The last pass is queued; the device plays it out.
        ASSERT_TRUE(WaitForSound(c.passes * kTuneFrames * 98 / 100)) << SoundingFrames();
        EXPECT_TRUE(player.Stop());
        size_t frames = SoundingFrames();
        // Each rewind adds at most one window of overlap from the tune's end.
        EXPECT_LE(frames, c.passes * kTuneFrames + (c.passes - 1) * 2048) << frames;
    }
}

TEST_F(BgmPlayer, ALastStepWithNothingToQueueStillEndsThePass)
{
    std::string tune = zvtest::FreshDir() + "/tune.ogg";
    WriteTuneEndingWithoutSamples(Fixture("tone_play.ogg"), tune);
    CMirqBgmPlayer player;
    ASSERT_TRUE(player.Play(tune.c_str()));
    ASSERT_TRUE(player.Resume());
    ASSERT_TRUE(WaitForLoopCount(player, -1));
    ASSERT_TRUE(WaitForSound(kTuneFrames * 98 / 100)) << SoundingFrames();
    // Whatever stays queued plays out; a second pass would start well before this.
    Sleep(500);
    EXPECT_TRUE(player.Stop());
    // Without the stream's end trim the last block plays in full: a little over one pass.
    size_t frames = SoundingFrames();
    EXPECT_LE(frames, kTuneFrames + 2048) << frames;
}

TEST_F(BgmPlayer, StopWhilePlayingEndsThePassesAtOnce)
{
    CMirqBgmPlayer player;
    ASSERT_TRUE(player.Play(Fixture("tone_stereo_low.ogg").c_str()));
    ASSERT_TRUE(player.SetLoopCount(256));
    ASSERT_TRUE(player.Resume());
    ASSERT_TRUE(WaitForSound(kTuneFrames / 4));
    size_t before = SoundingFrames();
    // A Stop that waited for the worker's passes would not return before the test's timeout.
    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(player.GetState(), MirqBgmStopped);
    // However long Stop took, only what was queued when it was called can have played: the
    // buffers, and the one the worker may have been filling. The 256 passes did not.
    size_t after = SoundingFrames();
    EXPECT_LE(after, before + (MIRQ_BGM_BUFFER_COUNT + 1) * MIRQ_BGM_BUFFER_BYTES / 4) << before << " " << after;
}

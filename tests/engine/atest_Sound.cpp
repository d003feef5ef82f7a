// Sound effects on a real DirectSound device: HOME holds an ALSA set-up whose default
// device writes to a file, so DirectSound opens and plays without a sound card.
#include "AllocationProbe.h"
#include "MirqLog.h"
#include "MirqSound.h"
#include "MirqWindowBase.h"
#include "support/TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies v's four bytes in host order, which gives RIFF's little-endian sizes on a little-endian
// host: there 4000 becomes A0 0F 00 00.
std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    std::memcpy(&s[0], &v, 4);
    return s;
}

std::string Le16(uint16_t v)
{
    std::string s(2, '\0');
    std::memcpy(&s[0], &v, 2);
    return s;
}

// One RIFF chunk: four id bytes (id needs at least four), the body size, the body, and one zero
// pad byte when the size is odd; the size field leaves the pad out, so a 3-byte body makes a
// 12-byte chunk whose size reads 3.
std::string Chunk(const char* id, const std::string& body)
{
    std::string c = std::string(id, 4) + Le32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() % 2) {
        c += '\0';
    }
    return c;
}

// A format chunk body of 16 bytes, or 18 with the extra-size field.
std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, bool withExtra)
{
    // Block align is bytes per sample frame and the byte rate is rate times it: 2 channels of 16
    // bits give 4, and 22050 Hz then gives 88200 bytes a second.
    uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    std::string f = Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align)
        + Le16(bits);
    if (withExtra) {
        f += Le16(0);
    }
    return f;
}

std::string Riff(const std::string& chunks)
{
    // The size counts WAVE and the chunks but not the first eight bytes.
    return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// Bytes follow (i * 37) & 0xFF, so neighbours differ and the run repeats only every 256 bytes; a
// shifted or truncated copy fails the byte comparison.
std::string Samples(size_t bytes)
{
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) {
        s[i] = static_cast<char>((i * 37) & 0xFF);
    }
    return s;
}

// A final newline yields no empty last line and an empty file yields no lines; a carriage return
// would stay in its line.
std::vector<std::string> LogLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::string text = zvtest::ReadFile(path, false);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string LoadedLine(const std::string& file)
{
    return "Info:サウンドファイル[" + file + "]の読み込みに成功しました。";
}

std::string RefusedLine(const std::string& file)
{
    return "Err :サウンドファイル[" + file + "]の読み込みに失敗しました。ErrorCode[000A0006]";
}

class Sound : public ::testing::Test {
protected:
    // The log opens before Initialize so the initialization report is its first line, and the
    // window exists first because Initialize takes its handle; good.wav holds one second of stereo
    // 16-bit PCM, 88200 data bytes.
    void SetUp() override
    {
        dir = zvtest::FreshDir();
        log = dir + "/sound.log";
        MirqLogOpen(log.c_str(), 0);
        window.SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_HIDE);
        ASSERT_EQ(window.CreateMainWindow("ZvSoundTest", "sound", 64, 64, 101), 0);
        ASSERT_EQ(sound.Initialize(window.GetWindow()), 1) << zvtest::ReadFile(log, false);
        good = dir + "/good.wav";
        zvtest::WriteFile(good, Riff(Chunk("fmt ", Format(1, 2, 22050, 16, true))
                                     + Chunk("data", Samples(22050 * 4))));
    }
    void TearDown() override
    {
        // Buffers are released while the window still exists.
        sound.ReleaseAll();
        DestroyWindow(window.GetWindow());
        UnregisterClassA("ZvSoundTest", GetModuleHandleA(nullptr));
    }

    LONG BufferVolume(int slot)
    {
        // 1 is above DirectSound's top volume of 0, so a failed read never equals an expected
        // value in -10000..0.
        LONG volume = 1;
        IDirectSoundBuffer* buffer = sound.GetBuffer(slot);
        if (!buffer || FAILED(buffer->GetVolume(&volume))) {
            ADD_FAILURE() << "slot " << slot << " has no buffer";
        }
        return volume;
    }

    // The whole of the slot's buffer as DirectSound holds it.
    std::string BufferBytes(int slot)
    {
        IDirectSoundBuffer* buffer = sound.GetBuffer(slot);
        void* first = nullptr;
        void* second = nullptr;
        DWORD firstSize = 0;
        DWORD secondSize = 0;
        // With DSBLOCK_ENTIREBUFFER the offset and size are ignored and the whole buffer comes
        // back through the first pointer, so only that part is copied; Unlock takes back both
        // pointers.
        if (!buffer || FAILED(buffer->Lock(0, 0, &first, &firstSize, &second, &secondSize,
                                           DSBLOCK_ENTIREBUFFER))) {
            ADD_FAILURE() << "slot " << slot << " cannot be locked";
            return std::string();
        }
        std::string bytes(static_cast<const char*>(first), firstSize);
        buffer->Unlock(first, firstSize, second, secondSize);
        return bytes;
    }

    DWORD Status(int slot)
    {
        DWORD status = 0;
        // Callers pass only loaded slots, since the buffer pointer goes straight to GetStatus.
        sound.GetBuffer(slot)->GetStatus(&status);
        return status;
    }

    CMirqWindowBase window;
    CMirqSound sound;
    std::string dir;
    std::string log;
    std::string good;
};

struct WaveCase {
    const char* name;
    std::string bytes;
    bool loads;
};

} // namespace

TEST_F(Sound, InitializeReportsTheDevice)
{
    // One line only: SetUp opens the log right before Initialize.
    EXPECT_EQ(LogLines(log), std::vector<std::string>{ "Info:DirectSoundの初期化に成功しました。" });
}

TEST_F(Sound, LoadWaveTakesPcmWithItsFormatChunkFirst)
{
    const std::string samples = Samples(4000);
    const std::string pcm = Chunk("data", samples);
    // Each case takes the next slot so one case's buffer cannot satisfy another; list.wav fails
    // only because LIST comes before the format chunk, float.wav has format tag 3 instead of PCM's
    // 1, and short.wav claims 4000 data bytes but holds 100.
    const WaveCase cases[] = {
        { "fmt18.wav", Riff(Chunk("fmt ", Format(1, 1, 11025, 16, true)) + pcm), true },
        { "fmt16.wav", Riff(Chunk("fmt ", Format(1, 2, 44100, 8, false)) + pcm), true },
        { "list.wav", Riff(Chunk("LIST", "INFOISFT" + Le32(4) + "test") + Chunk("fmt ", Format(1, 1, 11025, 16, true)) + pcm), false },
        { "float.wav", Riff(Chunk("fmt ", Format(3, 1, 11025, 32, true)) + pcm), false },
        { "nodata.wav", Riff(Chunk("fmt ", Format(1, 1, 11025, 16, true))), false },
        { "short.wav", Riff(Chunk("fmt ", Format(1, 1, 11025, 16, true)) + "data" + Le32(4000) + Samples(100)), false },
        { "text.wav", "just some text, not RIFF", false },
    };
    int slot = 0;
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = dir + "/" + c.name;
        zvtest::WriteFile(file, c.bytes);
        EXPECT_EQ(sound.LoadWave(slot, file.c_str()), c.loads);
        EXPECT_EQ(sound.GetBuffer(slot) != nullptr, c.loads);
        if (c.loads) {
            std::string held = BufferBytes(slot);
            // A loaded buffer holds exactly the data chunk's 4000 bytes and nothing of the header.
            ASSERT_EQ(held.size(), samples.size());
            EXPECT_EQ(std::memcmp(held.data(), samples.data(), samples.size()), 0);
        }
        std::vector<std::string> lines = LogLines(log);
        ASSERT_GE(lines.size(), 2u);
        // Each attempt logs its slot line before its outcome, so the two are the last lines of the
        // log.
        EXPECT_EQ(lines[lines.size() - 2], "Info:サウンドデータを読み込みます。[" + std::to_string(slot) + "]");
        EXPECT_EQ(lines.back(), c.loads ? LoadedLine(file) : RefusedLine(file));
        ++slot;
    }
    std::string missing = dir + "/missing.wav";
    // slot is 7 here; a missing file gets the same refused line as a malformed one.
    EXPECT_FALSE(sound.LoadWave(slot, missing.c_str()));
    EXPECT_EQ(LogLines(log).back(), RefusedLine(missing));
}

TEST_F(Sound, ADataSizeBeyondTheFileIsRefusedBeforeAnythingIsAllocated)
{
    struct Case {
        uint32_t claimed;
        size_t present;
    };
    // One byte short, then a claim 16 below the 32-bit maximum, where adding a few header bytes
    // would wrap.
    const Case cases[] = { { 4000, 3999 }, { 0xFFFFFFF0u, 100 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claimed);
        std::string file = dir + "/long.wav";
        std::string bytes = Riff(Chunk("fmt ", Format(1, 1, 11025, 16, true)) + "data" + Le32(c.claimed)
                                 + Samples(c.present));
        zvtest::WriteFile(file, bytes);
        zvalloc::Reset();
        EXPECT_FALSE(sound.LoadWave(0, file.c_str()));
        // Reset before each call, the probe's largest allocation must stay below the file size, so
        // nothing sized by the claim is allocated.
        EXPECT_LT(zvalloc::g_largest, bytes.size());
        EXPECT_EQ(sound.GetBuffer(0), nullptr);
        EXPECT_EQ(LogLines(log).back(), RefusedLine(file));
    }
}

TEST_F(Sound, SlotsOutsideTheTableAreRefused)
{
    // MIRQ_SOUND_SLOT_MAX itself is the first slot past the table.
    const int slots[] = { -1, MIRQ_SOUND_SLOT_MAX, 1000 };
    for (int slot : slots) {
        EXPECT_FALSE(sound.LoadWave(slot, good.c_str())) << slot;
        sound.Play(slot, 0);
        sound.ReleaseSlot(slot);
        EXPECT_EQ(sound.ReleaseBuffer(slot), 1);
        EXPECT_EQ(sound.GetBuffer(slot), nullptr);
    }
    std::vector<std::string> lines = LogLines(log);
    // Four lines: the initialization report and one warning per bad slot, though each slot goes
    // through five calls.
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], "Warn:指定のインデックス番号が、範囲を超えています。WarningCode[000A0008]");
    }
    // The last slot of the table still loads.
    EXPECT_TRUE(sound.LoadWave(MIRQ_SOUND_SLOT_MAX - 1, good.c_str()));
}

TEST_F(Sound, LoadingASlotAgainReleasesTheFirstFile)
{
    ASSERT_TRUE(sound.LoadWave(5, good.c_str()));
    std::string other = dir + "/other.wav";
    zvtest::WriteFile(other, Riff(Chunk("fmt ", Format(1, 1, 8000, 8, false)) + Chunk("data", Samples(800))));
    ASSERT_TRUE(sound.LoadWave(5, other.c_str()));
    std::vector<std::string> lines = LogLines(log);
    ASSERT_GE(lines.size(), 3u);
    // The reload must log the slot line, the release of good.wav's buffer and then success, so the
    // old buffer goes before the new one is reported.
    const std::vector<std::string> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{ "Info:サウンドデータを読み込みます。[5]",
                                               "Info:サウンドデータを解放しました。[5]",
                                               LoadedLine(other) }));
    DSBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(sound.GetBuffer(5)->GetCaps(&caps), DS_OK);
    // 800 is other.wav's data size, not good.wav's 88200, so the slot holds the new buffer.
    EXPECT_EQ(caps.dwBufferBytes, 800u);

    sound.ReleaseSlot(5);
    EXPECT_EQ(sound.GetBuffer(5), nullptr);
    EXPECT_EQ(LogLines(log).back(), "Info:サウンドデータを解放しました。[5]");
}

TEST_F(Sound, OneVolumeForEveryLoadedSlot)
{
    ASSERT_TRUE(sound.LoadWave(0, good.c_str()));
    ASSERT_TRUE(sound.LoadWave(1, good.c_str()));
    // 64 of 128 reaches every slot loaded at the time, giving -301 on both.
    sound.SetVolume(64);
    EXPECT_EQ(BufferVolume(0), -301);
    EXPECT_EQ(BufferVolume(1), -301);
    // Out of range: nothing changes.
    sound.SetVolume(200);
    sound.SetVolume(-1);
    EXPECT_EQ(sound.GetVolume(), 64);
    EXPECT_EQ(BufferVolume(0), -301);
    // A slot loaded later keeps full volume until the next call.
    ASSERT_TRUE(sound.LoadWave(2, good.c_str()));
    // A new buffer starts at 0, full volume, not the stored 64.
    EXPECT_EQ(BufferVolume(2), 0);
    sound.SetVolume(1);
    EXPECT_EQ(BufferVolume(2), -2107);
}

TEST_F(Sound, VolumeZeroPlaysNothing)
{
    ASSERT_TRUE(sound.LoadWave(0, good.c_str()));
    sound.Play(0, 1);  // the volume starts at 0
    EXPECT_EQ(Status(0) & DSBSTATUS_PLAYING, 0u);
    sound.SetVolume(128);
    sound.Play(0, 1);
    // The second argument 1 loops, so both flags are set; 128 is the top volume and maps to 0.
    EXPECT_EQ(Status(0) & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(BufferVolume(0), 0);
    // Stopped by hand so the later status check sees only what Play at volume 0 does; SetVolume(0)
    // writes -10000, DirectSound's minimum.
    sound.GetBuffer(0)->Stop();
    sound.SetVolume(0);
    EXPECT_EQ(BufferVolume(0), -10000);
    sound.Play(0, 1);
    EXPECT_EQ(Status(0) & DSBSTATUS_PLAYING, 0u);
    sound.Play(1, 0);  // an empty slot
}

TEST_F(Sound, PlayingASoundingSlotRestartsItFromItsBeginning)
{
    ASSERT_TRUE(sound.LoadWave(0, good.c_str()));  // one second of 88200 bytes
    sound.SetVolume(128);
    sound.Play(0, 0);
    IDirectSoundBuffer* buffer = sound.GetBuffer(0);
    // 44100 is half of good.wav's 88200 bytes, making a slot that is already sounding midway.
    ASSERT_EQ(buffer->SetCurrentPosition(44100), DS_OK);  // half way through
    DWORD position = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&position, nullptr), DS_OK);
    ASSERT_GE(position, 44100u);
    sound.Play(0, 0);
    ASSERT_EQ(buffer->GetCurrentPosition(&position, nullptr), DS_OK);
    // Under 22050, a quarter second, rather than 0, since the cursor runs on between Play and this
    // read.
    EXPECT_LT(position, 22050u);
    // Argument 0 plays once: playing but not looping.
    EXPECT_EQ(Status(0) & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), static_cast<DWORD>(DSBSTATUS_PLAYING));
    buffer->Stop();
}

TEST(MirqSoundVolume, HundredthsOfADecibel)
{
    // The expected values fit 1000 * log10(volume / 128) in hundredths of a decibel, e.g. 64 gives
    // -301 and 1 gives -2107, with 0 mapped to -10000, DirectSound's minimum.
    const int volumes[] = { 0, 1, 64, 100, 127, 128 };
    const LONG expected[] = { -10000, -2107, -301, -107, -3, 0 };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(MirqSoundVolumeToDirectSound(volumes[i]), expected[i]) << volumes[i];
    }
}

// The music decoder on its own: Ogg Vorbis files made by sox at build time, no device.
#include "MirqBgmPlayer.h"
#include "MirqOggDecoder.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Fixture(const char* name)
{
    return std::string(ZV_AUDIO_FIXTURES) + "/" + name;
}

struct Decoded {
    std::vector<uint8_t> bytes;
    int fullBuffers = 0;
    bool ended = false;
};

// Runs the decoder the way the player's worker does, one buffer of `capacity` at a time.
Decoded DecodePass(CMirqOggDecoder& decoder, uint32_t capacity, float volume = 1.0f)
{
    Decoded d;
    std::atomic<float> level(volume);
    std::vector<uint8_t> buffer(capacity);
    for (int step = 0; step < 100000; ++step) {
        uint32_t filled = 0;
        int result = decoder.Decode(buffer.data(), capacity, &filled, level);
        EXPECT_LE(filled, capacity);
        d.bytes.insert(d.bytes.end(), buffer.begin(), buffer.begin() + filled);
        if (result == MirqOggDecodeError) {
            ADD_FAILURE() << "decode error at step " << step;
            return d;
        }
        if (result == MirqOggDecodeEndOfStream) {
            d.ended = true;
            return d;
        }
        if (result == MirqOggDecodeFull) {
            ++d.fullBuffers;
        } else if (decoder.Feed() < 0) {
            ADD_FAILURE() << "read error at step " << step;
            return d;
        }
    }
    return d;
}

struct FileCase {
    const char* name;
    int channels;
    long rate;
    size_t frames;
    bool overflowsABuffer;  // one read of the file decodes to more than 131072 bytes
};

const FileCase kFiles[] = {
    { "tone_mono_22050.ogg", 1, 22050, 22050, false },
    { "tone_stereo_low.ogg", 2, 44100, 132300, true },
};

void WriteNotVorbisOgg(const std::string& path)
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, 4321);
    unsigned char head[19] = { 'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2 };
    ogg_packet packet = {};
    packet.packet = head;
    packet.bytes = sizeof(head);
    packet.b_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    std::string bytes;
    while (ogg_stream_flush(&stream, &page)) {
        bytes.append(reinterpret_cast<const char*>(page.header), page.header_len);
        bytes.append(reinterpret_cast<const char*>(page.body), page.body_len);
    }
    ogg_stream_clear(&stream);
    zvtest::WriteFile(path, bytes);
}

} // namespace

TEST(MirqOggDecoder, DecodesEverySampleOfTheFileInItsFormat)
{
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        CMirqOggDecoder decoder;
        ASSERT_TRUE(decoder.Open(Fixture(c.name).c_str()));
        EXPECT_TRUE(decoder.IsReady());
        EXPECT_EQ(decoder.GetChannels(), c.channels);
        EXPECT_EQ(decoder.GetRate(), c.rate);
        Decoded d = DecodePass(decoder, MIRQ_BGM_BUFFER_BYTES);
        EXPECT_TRUE(d.ended);
        // Nothing is dropped when a step decodes more than the buffer holds.
        EXPECT_EQ(d.bytes.size(), c.frames * c.channels * sizeof(int16_t));
        EXPECT_EQ(d.fullBuffers > 0, c.overflowsABuffer);
    }
}

TEST(MirqOggDecoder, SmallBuffersCarryTheSameSamples)
{
    CMirqOggDecoder whole;
    ASSERT_TRUE(whole.Open(Fixture("tone_stereo_low.ogg").c_str()));
    Decoded reference = DecodePass(whole, MIRQ_BGM_BUFFER_BYTES);

    // 1002 bytes: not a whole number of stereo frames, far below one conversion block.
    CMirqOggDecoder pieces;
    ASSERT_TRUE(pieces.Open(Fixture("tone_stereo_low.ogg").c_str()));
    Decoded small = DecodePass(pieces, 1002);
    EXPECT_TRUE(small.ended);
    EXPECT_GT(small.fullBuffers, 500);
    EXPECT_TRUE(small.bytes == reference.bytes);
}

TEST(MirqOggDecoder, AfterARewindTheSameDecoderPlaysTheTuneAgain)
{
    CMirqOggDecoder decoder;
    ASSERT_TRUE(decoder.Open(Fixture("tone_mono_22050.ogg").c_str()));
    Decoded first = DecodePass(decoder, MIRQ_BGM_BUFFER_BYTES);
    ASSERT_TRUE(first.ended);
    ASSERT_TRUE(decoder.Rewind());
    ASSERT_GT(decoder.Feed(), 0);
    // The jump back in the page sequence costs the step it shows in, no more.
    Decoded second;
    std::atomic<float> volume(1.0f);
    std::vector<uint8_t> buffer(MIRQ_BGM_BUFFER_BYTES);
    int errors = 0;
    for (int step = 0; step < 1000 && !second.ended; ++step) {
        uint32_t filled = 0;
        int result = decoder.Decode(buffer.data(), MIRQ_BGM_BUFFER_BYTES, &filled, volume);
        second.bytes.insert(second.bytes.end(), buffer.begin(), buffer.begin() + filled);
        if (result == MirqOggDecodeError) {
            ++errors;
        } else if (result == MirqOggDecodeEndOfStream) {
            second.ended = true;
        } else if (result == MirqOggDecodeNeedData) {
            ASSERT_GE(decoder.Feed(), 0);
        }
    }
    EXPECT_LE(errors, 1);
    EXPECT_TRUE(second.ended);
    // The window of the tune's end overlaps the new start: about one more pass of samples.
    size_t frames = second.bytes.size() / sizeof(int16_t);
    EXPECT_GE(frames, 22050u);
    EXPECT_LE(frames, 22050u + 4096u);
}

TEST(MirqOggDecoder, ConversionClampsFirstThenScalesByTheVolume)
{
    struct Case {
        float sample;
        float volume;
        int16_t expected;
    };
    const Case cases[] = {
        { 1.0f, 0.5f, 16383 },
        { 1.2f, 0.5f, 16383 },   // clamped to 32767 before the volume
        { -1.0f, 1.0f, -32767 },
        { -1.5f, 1.0f, -32768 },
        { 0.25f, 1.0f, 8191 },   // cut towards 0
        { -0.25f, 1.0f, -8191 },
        { 1.0f, 0.0f, 0 },
        { 0.5f, 1.0f, 16383 },
    };
    for (const Case& c : cases) {
        float channel[1] = { c.sample };
        float* pcm[1] = { channel };
        int16_t out = 1;
        CMirqOggDecoder::ConvertSamples(pcm, 1, 1, c.volume, &out);
        EXPECT_EQ(out, c.expected) << c.sample << " at volume " << c.volume;
    }
    // Channel by channel into interleaved order.
    float left[2] = { 0.5f, 1.0f };
    float right[2] = { -0.5f, -1.0f };
    float* pcm[2] = { left, right };
    int16_t out[4] = {};
    CMirqOggDecoder::ConvertSamples(pcm, 2, 2, 1.0f, out);
    EXPECT_EQ(out[0], 16383);
    EXPECT_EQ(out[1], -16383);
    EXPECT_EQ(out[2], 32767);
    EXPECT_EQ(out[3], -32767);
}

TEST(MirqOggDecoder, FilesThatAreNotVorbisOpenNothing)
{
    std::string dir = zvtest::FreshDir();
    std::string notVorbis = dir + "/opus.ogg";
    WriteNotVorbisOgg(notVorbis);
    // A real tune cut after its first page: the other two headers never come.
    std::string whole = zvtest::ReadFile(Fixture("tone_mono_22050.ogg"));
    std::string cut = dir + "/cut.ogg";
    zvtest::WriteFile(cut, whole.substr(0, 58));
    std::string text = dir + "/text.ogg";
    zvtest::WriteFile(text, "no pages in here");

    const std::string files[] = { notVorbis, cut, text, dir + "/missing.ogg" };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        CMirqOggDecoder decoder;
        EXPECT_FALSE(decoder.Open(file.c_str()));
        EXPECT_FALSE(decoder.IsOpen());
        EXPECT_FALSE(decoder.IsReady());
        uint32_t filled = 0;
        uint8_t buffer[64];
        std::atomic<float> volume(1.0f);
        EXPECT_EQ(decoder.Decode(buffer, sizeof(buffer), &filled, volume), MirqOggDecodeError);
        EXPECT_EQ(filled, 0u);
    }
    // Nothing keeps the files open.
    EXPECT_EQ(std::remove(notVorbis.c_str()), 0);
    EXPECT_EQ(std::remove(cut.c_str()), 0);
}

TEST(MirqOggDecoder, AFileCutAfterItsHeadersOpensAndIsToldFromAWholeOne)
{
    std::string dir = zvtest::FreshDir();
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        std::string whole = zvtest::ReadFile(Fixture(c.name));
        {
            CMirqOggDecoder decoder;
            ASSERT_TRUE(decoder.Open(Fixture(c.name).c_str()));
            EXPECT_TRUE(decoder.IsWhole());
            // The look at the end leaves the reading where the headers ended.
            EXPECT_TRUE(DecodePass(decoder, MIRQ_BGM_BUFFER_BYTES).ended);
        }
        size_t lastPage = whole.rfind("OggS");
        ASSERT_NE(lastPage, std::string::npos);
        ASSERT_GT(lastPage, 0u);
        // Inside the last page, one byte short, and exactly before the last page: the
        // headers stand whole in front of it.
        for (size_t size : { (lastPage + whole.size()) / 2, whole.size() - 1, lastPage }) {
            SCOPED_TRACE(size);
            std::string path = dir + "/cut.ogg";
            zvtest::WriteFile(path, whole.substr(0, size));
            CMirqOggDecoder decoder;
            ASSERT_TRUE(decoder.Open(path.c_str())) << "its headers are whole";
            EXPECT_FALSE(decoder.IsWhole());
            // It plays as far as it goes and never reaches the stream's end.
            uint32_t filled = 0;
            std::vector<uint8_t> buffer(MIRQ_BGM_BUFFER_BYTES);
            std::atomic<float> volume(1.0f);
            int result = MirqOggDecodeNeedData;
            for (int step = 0; step < 1000 && result != MirqOggDecodeEndOfStream; ++step) {
                filled = 0;
                result = decoder.Decode(buffer.data(), MIRQ_BGM_BUFFER_BYTES, &filled, volume);
                if (result != MirqOggDecodeFull) {
                    decoder.Feed();
                }
            }
            EXPECT_NE(result, MirqOggDecodeEndOfStream);
            decoder.Close();
            EXPECT_FALSE(decoder.IsWhole());
        }
    }
}

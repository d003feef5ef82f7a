// One Ogg Vorbis file decoded into interleaved 16-bit samples, a piece at a time. The music
// player feeds the wave-out device from it; nothing here needs a device.
#pragma once
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

const int MIRQ_OGG_READ_BYTES = 4096;
const int MIRQ_OGG_CONVERT_SAMPLES = 4096;

enum MirqOggDecodeResult {
    MirqOggDecodeError = -1,     // a page or packet could not be taken
    MirqOggDecodeNeedData = 0,   // every complete page is used: Feed more of the file
    MirqOggDecodeFull = 1,       // the buffer is full; the samples left wait for the next one
    MirqOggDecodeEndOfStream = 2 // the stream's last page is used up
};

class CMirqOggDecoder {
public:
    CMirqOggDecoder();
    ~CMirqOggDecoder();

    // Opens the file and reads the three header packets; on failure nothing stays open.
    bool Open(const char* file);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    bool IsReady() const { return m_ready; }
    // Whether the open file ends with the stream's last page; a cut file does not.
    bool IsWhole() const { return m_whole; }
    int GetChannels() const { return m_info.channels; }
    long GetRate() const { return m_info.rate; }

    // Appends samples to buffer from the pages already read, *filled bytes used so far.
    int Decode(uint8_t* buffer, uint32_t capacity, uint32_t* filled, const std::atomic<float>& volume);
    // Hands the next bytes of the file to the page reader: the count read, -1 on failure.
    long Feed();
    bool Rewind();

    // Interleaves and scales one block: clamped to 16 bits first, then times the volume.
    static void ConvertSamples(float* const* pcm, int channels, int samples, float volume,
                               int16_t* out);

private:
    CMirqOggDecoder(const CMirqOggDecoder&) = delete;
    CMirqOggDecoder& operator=(const CMirqOggDecoder&) = delete;

    FILE* m_file;
    vorbis_dsp_state m_dsp;
    vorbis_block m_block;
    ogg_sync_state m_sync;
    ogg_page m_page;
    ogg_stream_state m_stream;
    ogg_packet m_packet;
    vorbis_info m_info;
    vorbis_comment m_comment;
    int16_t m_convert[MIRQ_OGG_CONVERT_SAMPLES];
    bool m_syncReady;
    bool m_streamReady;
    bool m_infoReady;
    bool m_ready;
    bool m_lastPageIn;
    bool m_whole;
};

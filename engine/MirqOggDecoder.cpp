/*
 * Decodes one Ogg Vorbis file into interleaved 16-bit PCM. Open syncs on the first page, follows
 * the logical stream with that page's serial number, reads the three header packets and starts the
 * Vorbis decoder. The ready flags record which libogg and libvorbis states exist, so Close clears
 * only those. The caller alternates Decode, which drains decoded samples, then packets, then
 * buffered pages, with Feed, which adds file bytes whenever Decode asks for more.
 */
#include "MirqOggDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Truncates toward zero inside the range, so 1.9 gives 1 and -1.9 gives -1; anything beyond is
// pinned to the 16-bit limits.
int ClampSample(float value)
{
    if (value >= 32767.0f) {
        return 32767;
    }
    if (value <= -32768.0f) {
        return -32768;
    }
    return static_cast<int>(value);
}

// The longest an Ogg page can be: its header, 255 lacing values and 255 segments of 255 bytes.
const long kMaxPageBytes = 27 + 255 + 255 * 255;

// Whether the last whole page of the file ends the stream. A file cut short ends without that
// page, and its tune would stop where the cut is and never start again. Reads only the last
// page's length of the file, and leaves the read position where it was.
bool EndsWithLastPage(FILE* file)
{
    long at = std::ftell(file);
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0) {
        return false;
    }
    long size = std::ftell(file);
    bool last = false;
    // Starts one maximum page length before the end, so the last whole page lies in what is read;
    // a shorter file is read from its start.
    if (size >= 0 && std::fseek(file, size > kMaxPageBytes ? size - kMaxPageBytes : 0, SEEK_SET) == 0) {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        for (;;) {
            char* space = ogg_sync_buffer(&sync, MIRQ_OGG_READ_BYTES);
            size_t bytes = space ? std::fread(space, 1, MIRQ_OGG_READ_BYTES, file) : 0;
            ogg_sync_wrote(&sync, static_cast<long>(bytes));
            ogg_page page;
            int found;
            // A page whose check sum fails is skipped, so bytes that only look like a page
            // start are never taken for one.
            while ((found = ogg_sync_pageout(&sync, &page)) != 0) {
                if (found > 0) {
                    // Overwritten for every valid page, so after the loop it holds the
                    // end-of-stream flag of the final one.
                    last = ogg_page_eos(&page) != 0;
                }
            }
            // Pages are drained before the end-of-file check, so the bytes of the final read are
            // scanned too.
            if (bytes == 0) {
                break;
            }
        }
        ogg_sync_clear(&sync);
    }
    std::fseek(file, at, SEEK_SET);
    return last;
}

} // namespace

CMirqOggDecoder::CMirqOggDecoder()
    : m_file(nullptr), m_dsp(), m_block(), m_sync(), m_page(), m_stream(), m_packet(), m_info(),
      m_comment(), m_convert(), m_syncReady(false), m_streamReady(false), m_infoReady(false),
      m_ready(false), m_lastPageIn(false), m_whole(false)
{
}

CMirqOggDecoder::~CMirqOggDecoder()
{
    Close();
}

bool CMirqOggDecoder::Open(const char* file)
{
    Close();
    m_file = std::fopen(file, "rb");
    if (!m_file) {
        return false;
    }
    ogg_sync_init(&m_sync);
    m_syncReady = true;
    // The first page must appear in the first 4096-byte read, or Open fails.
    if (Feed() < 0 || ogg_sync_pageout(&m_sync, &m_page) != 1) {
        Close();
        return false;
    }
    // Only this serial number is followed; pages from other logical streams are refused by pagein.
    ogg_stream_init(&m_stream, ogg_page_serialno(&m_page));
    m_streamReady = true;
    vorbis_info_init(&m_info);
    vorbis_comment_init(&m_comment);
    m_infoReady = true;
    if (ogg_stream_pagein(&m_stream, &m_page) < 0
        || ogg_stream_packetout(&m_stream, &m_packet) != 1
        || vorbis_synthesis_headerin(&m_info, &m_comment, &m_packet) < 0) {
        Close();
        return false;
    }

    // The comment and set-up headers, as the pages come.
    int headers = 0;
    // The two headers after the identification header may be spread over several pages, so pages
    // are read and fed until both are taken.
    while (headers < 2) {
        int page = ogg_sync_pageout(&m_sync, &m_page);
        if (page < 0) {
            continue;  // lost sync: the reader skipped ahead, try again
        }
        if (page == 0) {
            if (Feed() <= 0) {
                Close();
                return false;
            }
            continue;
        }
        ogg_stream_pagein(&m_stream, &m_page);
        while (headers < 2) {
            int packet = ogg_stream_packetout(&m_stream, &m_packet);
            if (packet == 0) {
                break;
            }
            if (packet < 0) {
                Close();
                return false;
            }
            vorbis_synthesis_headerin(&m_info, &m_comment, &m_packet);
            ++headers;
        }
    }

    // m_ready is set only after the block is initialised as well, so Close always clears the block
    // and the decoder state together.
    if (vorbis_synthesis_init(&m_dsp, &m_info) != 0) {
        Close();
        return false;
    }
    vorbis_block_init(&m_dsp, &m_block);
    m_ready = true;
    m_whole = EndsWithLastPage(m_file);
    return true;
}

void CMirqOggDecoder::Close()
{
    if (m_streamReady) {
        ogg_stream_clear(&m_stream);
    }
    if (m_syncReady) {
        ogg_sync_clear(&m_sync);
    }
    if (m_ready) {
        vorbis_block_clear(&m_block);
        vorbis_dsp_clear(&m_dsp);
    }
    if (m_infoReady) {
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }
    m_streamReady = false;
    m_syncReady = false;
    m_ready = false;
    m_infoReady = false;
    m_lastPageIn = false;
    m_whole = false;
    // Reset so GetChannels and GetRate report 0 after Close.
    m_info = vorbis_info();
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

int CMirqOggDecoder::Decode(uint8_t* buffer, uint32_t capacity, uint32_t* filled,
                            const std::atomic<float>& volume)
{
    if (!m_ready) {
        return MirqOggDecodeError;
    }
    const int channels = m_info.channels;
    const uint32_t frameBytes = static_cast<uint32_t>(channels) * sizeof(int16_t);
    // m_convert holds 4096 values, so one block takes at most 4096 / channels frames: stereo gives
    // 2048 frames, or 8192 bytes.
    const int perBlock = MIRQ_OGG_CONVERT_SAMPLES / channels;
    for (;;) {
        // Samples the decoder holds come first: they may be left from a full buffer.
        float** pcm = nullptr;
        int samples;
        while ((samples = vorbis_synthesis_pcmout(&m_dsp, &pcm)) > 0) {
            // Room is counted in whole frames and needs *filled no greater than capacity. For
            // stereo with capacity 1000 and 998 filled it is 0, so the call returns Full and the
            // leftover samples wait in the decoder.
            uint32_t room = (capacity - *filled) / frameBytes;
            if (room == 0) {
                return MirqOggDecodeFull;
            }
            int count = std::min(samples, perBlock);
            count = static_cast<int>(std::min(static_cast<uint32_t>(count), room));
            ConvertSamples(pcm, channels, count, volume.load(), m_convert);
            std::memcpy(buffer + *filled, m_convert, count * frameBytes);
            *filled += count * frameBytes;
            // Marks only the converted frames as used; the rest come back on the next pass or the
            // next call.
            vorbis_synthesis_read(&m_dsp, count);
        }

        int packet = ogg_stream_packetout(&m_stream, &m_packet);
        if (packet < 0) {
            return MirqOggDecodeError;
        }
        if (packet > 0) {
            // A packet that fails synthesis is dropped and decoding carries on.
            if (vorbis_synthesis(&m_block, &m_packet) == 0) {
                vorbis_synthesis_blockin(&m_dsp, &m_block);
            }
            continue;
        }

        // The end is reported only once the end-of-stream page's packets and samples are drained.
        // The flag is cleared, so the next call after new pages goes on decoding.
        if (m_lastPageIn) {
            m_lastPageIn = false;
            return MirqOggDecodeEndOfStream;
        }
        int page = ogg_sync_pageout(&m_sync, &m_page);
        if (page < 0) {
            return MirqOggDecodeError;
        }
        if (page == 0) {
            // The caller Feeds more of the file and calls again.
            return MirqOggDecodeNeedData;
        }
        ogg_stream_pagein(&m_stream, &m_page);
        if (ogg_page_eos(&m_page)) {
            m_lastPageIn = true;
        }
    }
}

long CMirqOggDecoder::Feed()
{
    if (!m_file || !m_syncReady) {
        return -1;
    }
    char* space = ogg_sync_buffer(&m_sync, MIRQ_OGG_READ_BYTES);
    if (!space) {
        return -1;
    }
    // A short read at end of file returns 0. ferror is checked so that a read error is not taken
    // for the end.
    size_t bytes = std::fread(space, 1, MIRQ_OGG_READ_BYTES, m_file);
    if (std::ferror(m_file)) {
        return -1;
    }
    if (ogg_sync_wrote(&m_sync, static_cast<long>(bytes)) != 0) {
        return -1;
    }
    return static_cast<long>(bytes);
}

bool CMirqOggDecoder::Rewind()
{
    // Moves only the file position; the page reader, stream and decoder states are left as they
    // are.
    return m_file && std::fseek(m_file, 0, SEEK_SET) == 0;
}

void CMirqOggDecoder::ConvertSamples(float* const* pcm, int channels, int samples, float volume,
                                     int16_t* out)
{
    for (int i = 0; i < samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Example: 0.5 becomes 16383.5, truncated to 16383; at volume 0.5 that is 8191.5,
            // stored as 8191.
            int sample = ClampSample(pcm[c][i] * 32767.0f);
            out[i * channels + c] = static_cast<int16_t>(ClampSample(sample * volume));
        }
    }
}

/*
 * Streams one Ogg Vorbis file to the wave-out device. Play opens the decoder and the device, makes
 * four buffers and starts a worker. StreamThread then fills and queues them through DecodeBuffer.
 * A semaphore holds one permit per free buffer: the worker takes one before each fill, and
 * WaveOutProc returns one when the device finishes a buffer. m_state is shared with the worker,
 * which starts paused, so nothing plays until Resume. Stop sets it to stopped, joins the worker,
 * resets the device and frees the buffers.
 */
#include "MirqBgmPlayer.h"
#include "MirqLog.h"
#include "MirqLogCodes.h"

#include <cstring>

namespace {

// Each worker pass begins with this sleep, playing or not.
const DWORD kIdleSleepMs = 32;
// The worker gives up waiting for a free buffer this often, so a device that stopped
// handing buffers back can never keep Stop waiting for the worker.
const DWORD kPermitWaitMs = 100;
// WaitForPlayedOut polls the position every 10 ms, at most 3000 times, about 30 s in all.
const DWORD kDrainPollMs = 10;
const int kDrainPollMax = 3000;
const DWORD kUnprepareRetryMs = 100;

} // namespace

CMirqBgmPlayer::CMirqBgmPlayer()
    : m_waveOut(nullptr), m_header(), m_semaphore(nullptr), m_worker(nullptr),
      m_devicePresent(false), m_nextBuffer(0), m_state(MirqBgmStopped), m_loopCount(0),
      m_volume(1.0f)
{
    // Starts full: all four buffers are free before anything is queued.
    m_semaphore = CreateSemaphoreA(nullptr, MIRQ_BGM_BUFFER_COUNT, MIRQ_BGM_BUFFER_COUNT, nullptr);
    // Checked once; without a device, Play and Stop return false for the object's whole life.
    m_devicePresent = HasDevice();
}

CMirqBgmPlayer::~CMirqBgmPlayer()
{
    Stop();
    if (m_semaphore) {
        CloseHandle(m_semaphore);
    }
}

bool CMirqBgmPlayer::HasDevice()
{
    return waveOutGetNumDevs() >= 1;
}

bool CMirqBgmPlayer::Play(const char* file)
{
    if (!m_devicePresent || !m_semaphore) {
        return false;
    }
    // Stop also joins and clears the worker, so a new worker is always started below.
    Stop();
    if (!m_worker) {
        // Paused until Resume, so the worker cannot touch the decoder before Open below has run.
        m_state = MirqBgmPaused;
        m_worker = CreateThread(nullptr, 0, StreamThread, this, 0, nullptr);
        if (!m_worker) {
            return false;
        }
    }
    // A file that fails here leaves nothing of its decoder behind.
    if (!m_decoder.Open(file)) {
        LogFailedFile(MIRQ_CODE_MUSIC_READ_FAILED, file);
        return false;
    }

    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(m_decoder.GetChannels());
    format.nSamplesPerSec = static_cast<DWORD>(m_decoder.GetRate());
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(2 * format.nChannels);
    // For 16-bit PCM a block is 2 bytes a channel: stereo at 44100 Hz gives a block of 4 and
    // 176400 bytes a second.
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    // This object is the callback's instance data, which is how WaveOutProc finds the semaphore.
    if (waveOutOpen(&m_waveOut, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(WaveOutProc),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION | WAVE_ALLOWSYNC)
        != MMSYSERR_NOERROR) {
        m_waveOut = nullptr;
        m_decoder.Close();
        return false;
    }
    for (WAVEHDR& header : m_header) {
        header = {};
        header.lpData = new char[MIRQ_BGM_BUFFER_BYTES];
        header.dwBufferLength = MIRQ_BGM_BUFFER_BYTES;
    }
    // A cut tune plays as far as it goes.
    if (m_decoder.IsWhole()) {
        // A whole tune clears the remembered name, so a later failure of the same file is logged
        // again.
        m_failedFile.clear();
    } else {
        LogFailedFile(MIRQ_CODE_MUSIC_CUT, file);
    }
    return true;
}

// Callers ask again every time a scene or a script wants the tune, some of them every
// frame: one line for each run of failures of the same file.
void CMirqBgmPlayer::LogFailedFile(int32_t code, const char* file)
{
    std::string name = file ? file : "";
    // An empty remembered name never suppresses, so the first failure of any file is logged.
    if (!m_failedFile.empty() && name == m_failedFile) {
        return;
    }
    m_failedFile = name;
    MirqLogCode(code, "CMirqBgmPlayer::Play", file);
}

bool CMirqBgmPlayer::Stop()
{
    if (!m_devicePresent) {
        return false;
    }
    bool closed = true;
    if (m_worker) {
        m_state = MirqBgmStopped;
        // The worker sees stopped within a pass, since its permit wait times out and
        // WaitForPlayedOut checks the state.
        WaitForSingleObject(m_worker, INFINITE);
        closed = CloseHandle(m_worker) != FALSE;
        m_worker = nullptr;
    }
    if (m_waveOut) {
        // Reset hands every queued buffer back; a header still reported as playing is retried
        // until it can be freed.
        waveOutReset(m_waveOut);
        for (WAVEHDR& header : m_header) {
            while (waveOutUnprepareHeader(m_waveOut, &header, sizeof(WAVEHDR)) == WAVERR_STILLPLAYING) {
                Sleep(kUnprepareRetryMs);
            }
            delete[] header.lpData;
            header = {};
        }
        waveOutClose(m_waveOut);
        m_waveOut = nullptr;
    }
    m_decoder.Close();
    // The next Play starts from buffer 0 with a loop count of 0.
    m_nextBuffer = 0;
    m_state = MirqBgmStopped;
    m_loopCount = 0;
    return closed;
}

bool CMirqBgmPlayer::Pause()
{
    m_state = MirqBgmPaused;
    return true;
}

bool CMirqBgmPlayer::Resume()
{
    m_state = MirqBgmPlaying;
    return true;
}

bool CMirqBgmPlayer::SetVolume(float volume)
{
    if (volume > 1.0f) {
        return false;
    }
    m_volume = volume;
    return true;
}

bool CMirqBgmPlayer::SetLoopCount(int count)
{
    if (count < 0) {
        return false;
    }
    m_loopCount = count;
    return true;
}

DWORD WINAPI CMirqBgmPlayer::StreamThread(LPVOID param)
{
    auto* player = static_cast<CMirqBgmPlayer*>(param);
    for (;;) {
        Sleep(kIdleSleepMs);
        int state = player->m_state.load();
        if (state == MirqBgmStopped) {
            return 0;
        }
        if (state == MirqBgmPaused || !player->m_decoder.IsOpen()) {
            continue;
        }
        // With no buffer free for 100 ms, the loop goes round again and rechecks the state.
        if (WaitForSingleObject(player->m_semaphore, kPermitWaitMs) != WAIT_OBJECT_0) {
            continue;
        }
        if (player->DecodeBuffer() < 0) {
            // A step that queued nothing gives back the permit it took. A queued buffer's permit
            // comes back through WaveOutProc instead.
            ReleaseSemaphore(player->m_semaphore, 1, nullptr);
        }
    }
}

void CALLBACK CMirqBgmPlayer::WaveOutProc(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
{
    if (message == WOM_DONE) {
        ReleaseSemaphore(reinterpret_cast<CMirqBgmPlayer*>(instance)->m_semaphore, 1, nullptr);
    }
}

int CMirqBgmPlayer::DecodeBuffer()
{
    // A negative loop count means the passes are used up. A count of 0 plays the file once, since
    // the first end of stream takes it to -1.
    if (!m_devicePresent || m_loopCount.load() < 0 || !m_waveOut) {
        return -1;
    }
    WAVEHDR& header = m_header[m_nextBuffer];
    uint32_t filled = 0;
    int result = m_decoder.Decode(reinterpret_cast<uint8_t*>(header.lpData), MIRQ_BGM_BUFFER_BYTES,
                                  &filled, m_volume);
    if (result == MirqOggDecodeError) {
        return -1;
    }
    bool ended = false;
    if (result == MirqOggDecodeEndOfStream) {
        // The tail already queued is let play out before the rewind; a Stop during the wait
        // abandons this step.
        WaitForPlayedOut();
        if (m_state.load() == MirqBgmStopped) {
            return -1;
        }
        m_decoder.Rewind();
        // The pass ends here, whether or not this step has samples left to queue.
        --m_loopCount;
        ended = true;
    }
    // A full buffer leaves pages unread; more of the file would only pile up behind them.
    if (result != MirqOggDecodeFull && m_decoder.Feed() < 0) {
        return -1;
    }
    // Nothing to queue, for example at an end of stream with no samples left; the rewind and the
    // loop count change still stand.
    if (filled == 0) {
        return -1;
    }
    // A header that was never prepared unprepares without error, so the first use of each buffer
    // passes here.
    if (waveOutUnprepareHeader(m_waveOut, &header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        return -1;
    }
    char* data = header.lpData;
    // Cleared so that flags from the last use do not carry over; only the data pointer is kept,
    // and the length becomes the bytes filled.
    header = {};
    header.lpData = data;
    header.dwBufferLength = filled;
    if (waveOutPrepareHeader(m_waveOut, &header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR
        || waveOutWrite(m_waveOut, &header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        return -1;
    }
    m_nextBuffer = (m_nextBuffer + 1) % MIRQ_BGM_BUFFER_COUNT;
    // 0 marks the buffer that ended a pass; both 0 and 1 mean a buffer was queued.
    return ended ? 0 : 1;
}

// Until the device has played all that is queued: its position stands still or is unknown.
void CMirqBgmPlayer::WaitForPlayedOut()
{
    DWORD last = 0;
    for (int i = 0; i < kDrainPollMax; ++i) {
        if (m_state.load() == MirqBgmStopped) {
            return;
        }
        MMTIME time = {};
        time.wType = TIME_BYTES;
        if (waveOutGetPosition(m_waveOut, &time, sizeof(time)) != MMSYSERR_NOERROR) {
            return;
        }
        // Two equal readings 10 ms apart count as played out.
        if (i > 0 && time.u.cb == last) {
            return;
        }
        last = time.u.cb;
        Sleep(kDrainPollMs);
    }
}

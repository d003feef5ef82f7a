// Streams one Ogg Vorbis tune to the wave-out device from a worker thread of its own.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include "MirqOggDecoder.h"

#include <atomic>
#include <cstdint>
#include <string>

const int MIRQ_BGM_BUFFER_COUNT = 4;
const uint32_t MIRQ_BGM_BUFFER_BYTES = 0x20000;

enum MirqBgmState {
    MirqBgmPlaying = 0,
    MirqBgmPaused = 1,
    MirqBgmStopped = 2,
};

class CMirqBgmPlayer {
public:
    CMirqBgmPlayer();
    ~CMirqBgmPlayer();

    static bool HasDevice();
    bool Play(const char* file);
    bool Stop();
    bool Pause();
    bool Resume();
    bool SetVolume(float volume);
    bool SetLoopCount(int count);
    static DWORD WINAPI StreamThread(LPVOID player);
    static void CALLBACK WaveOutProc(HWAVEOUT waveOut, UINT message, DWORD_PTR instance,
                                     DWORD_PTR param1, DWORD_PTR param2);
    int DecodeBuffer();

    int GetState() const { return m_state.load(); }
    int GetLoopCount() const { return m_loopCount.load(); }
    float GetVolume() const { return m_volume.load(); }

private:
    CMirqBgmPlayer(const CMirqBgmPlayer&) = delete;
    CMirqBgmPlayer& operator=(const CMirqBgmPlayer&) = delete;

    void WaitForPlayedOut();
    void LogFailedFile(int32_t code, const char* file);

    CMirqOggDecoder m_decoder;
    HWAVEOUT m_waveOut;
    WAVEHDR m_header[MIRQ_BGM_BUFFER_COUNT];
    HANDLE m_semaphore;
    HANDLE m_worker;
    bool m_devicePresent;
    int m_nextBuffer;
    std::atomic<int32_t> m_state;
    std::atomic<int32_t> m_loopCount;
    std::atomic<float> m_volume;
    // The file of the last Play that failed or was cut: asked again at once, it is not logged
    // again.
    std::string m_failedFile;
};

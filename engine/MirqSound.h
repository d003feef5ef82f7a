// Sound effects: numbered slots of PCM WAV data in static DirectSound buffers, one volume.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>

const int MIRQ_SOUND_SLOT_MAX = 80;

// DirectSound volume (hundredths of a decibel) for a volume of 0 to 128.
LONG MirqSoundVolumeToDirectSound(int volume);

class CMirqSound {
public:
    CMirqSound();
    ~CMirqSound();

    int Initialize(HWND window);
    bool LoadWave(int slot, const char* file);
    void Play(int slot, int mode);
    void SetVolume(int volume);
    void ReleaseSlot(int slot);
    int ReleaseBuffer(int slot);
    bool CreateBuffer(int slot, const WAVEFORMATEX& fileFormat);
    bool FillBuffer(int slot);
    void ReleaseAll();

    int GetVolume() const { return m_volume; }
    // The slot's DirectSound buffer, or none.
    IDirectSoundBuffer* GetBuffer(int slot) const;

private:
    CMirqSound(const CMirqSound&) = delete;
    CMirqSound& operator=(const CMirqSound&) = delete;

    IDirectSound8* m_directSound;
    IDirectSoundBuffer* m_primary;
    IDirectSoundBuffer* m_buffer[MIRQ_SOUND_SLOT_MAX];
    uint8_t* m_data[MIRQ_SOUND_SLOT_MAX];
    uint32_t m_dataSize[MIRQ_SOUND_SLOT_MAX];
    int m_volume;
    HWND m_window;
};

/*
 * Loads PCM WAV files into numbered slots and plays them through DirectSound with one shared
 * volume. Initialize creates the device, sets priority cooperation and the speaker layout, and
 * makes a 44.1 kHz 16-bit stereo primary buffer; if any step fails, everything is released, so
 * later loads fail. LoadWave empties the slot, reads the file into a heap block, makes a static
 * buffer of that size and copies the block into it. The block stays in m_data beside the buffer
 * until the slot is released or the object is destroyed. Play and SetVolume only touch slots that
 * hold a buffer.
 */
#include "MirqSound.h"

#include "MirqLog.h"
#include "MirqLogCodes.h"
#include "MirqText.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Context passed to the log with whichever Initialize step fails; the success line is logged
// without one.
const char* const kInitContext = "CMirqSound::Initialize";

// Slots run from 0 to MIRQ_SOUND_SLOT_MAX - 1 (0 to 79), and every slot method here checks this
// before it indexes the arrays.
bool ValidSlot(int slot)
{
    return slot >= 0 && slot < MIRQ_SOUND_SLOT_MAX;
}

// A data chunk that says it is longer than the rest of the file is refused before a block
// of its size is asked for. Leaves the file at the chunk's data.
bool DataFitsTheFile(HMMIO mmio, const MMCKINFO& dataChunk)
{
    // Seeking to the end gives the file length; seeking back to the chunk's data lets the caller's
    // mmioRead start there.
    LONG end = mmioSeek(mmio, 0, SEEK_END);
    if (end < 0 || mmioSeek(mmio, static_cast<LONG>(dataChunk.dwDataOffset), SEEK_SET) < 0) {
        return false;
    }
    // The test is size <= end - offset rather than offset + size <= end, so a huge cksize cannot
    // wrap the DWORD sum. With end 1000 and data at 44, a chunk claiming 2000 bytes is refused,
    // since 2000 > 956.
    return dataChunk.dwDataOffset <= static_cast<DWORD>(end)
        && dataChunk.cksize <= static_cast<DWORD>(end) - dataChunk.dwDataOffset;
}

// Reads the RIFF WAVE file into a new block; false on any fault of the file.
bool ReadWaveFile(const char* file, WAVEFORMATEX* format, uint8_t** data, uint32_t* size)
{
    // MMIO_ALLOCBUF gives buffered reads. The one mmioClose below is reached on every path after a
    // successful open.
    HMMIO mmio = mmioOpenA(const_cast<char*>(file), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (!mmio) {
        return false;
    }
    bool ok = false;
    MMCKINFO riff = {};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    MMCKINFO chunk = {};
    // 18 bytes is the WAVEFORMATEX size up to and including cbSize, so a fmt chunk that is shorter
    // or not PCM fails here. Ascending afterwards skips any rest of the fmt chunk.
    if (mmioDescend(mmio, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR
        // The format chunk must come first in the form: no search.
        && mmioDescend(mmio, &chunk, &riff, 0) == MMSYSERR_NOERROR
        && chunk.ckid == mmioFOURCC('f', 'm', 't', ' ')
        && mmioRead(mmio, reinterpret_cast<HPSTR>(format), 18) == 18
        && format->wFormatTag == WAVE_FORMAT_PCM
        && mmioAscend(mmio, &chunk, 0) == MMSYSERR_NOERROR) {
        MMCKINFO dataChunk = {};
        dataChunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
        // The data chunk is searched for within the RIFF form, so any chunks between fmt and data
        // are skipped.
        if (mmioDescend(mmio, &dataChunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR
            && DataFitsTheFile(mmio, dataChunk)) {
            // The allocation is nothrow, so a failed block is null and falls to the else branch,
            // where delete[] of null does nothing. A short read also frees the block, so the
            // caller's pointers are set only on a full read.
            uint8_t* block = new (std::nothrow) uint8_t[dataChunk.cksize];
            if (block && mmioRead(mmio, reinterpret_cast<HPSTR>(block), dataChunk.cksize)
                             == static_cast<LONG>(dataChunk.cksize)) {
                *data = block;
                *size = dataChunk.cksize;
                ok = true;
            } else {
                delete[] block;
            }
        }
    }
    mmioClose(mmio, 0);
    return ok;
}

} // namespace

LONG MirqSoundVolumeToDirectSound(int volume)
{
    // Zero maps straight to silence, since log10(0) has no finite value.
    if (volume == 0) {
        return DSBVOLUME_MIN;
    }
    // Computes 1000 * log10(volume / 128) in hundredths of a decibel. 128 gives 0 (full volume),
    // 64 gives -301 (about -3 dB) and 1 gives -2107.
    return static_cast<LONG>(1000.0 * std::log10(volume / 128.0));
}

CMirqSound::CMirqSound()
    : m_directSound(nullptr), m_primary(nullptr), m_buffer(), m_data(), m_dataSize(), m_volume(0),
      m_window(nullptr)
{
}

CMirqSound::~CMirqSound()
{
    ReleaseAll();
    for (int slot = 0; slot < MIRQ_SOUND_SLOT_MAX; ++slot) {
        delete[] m_data[slot];
        m_data[slot] = nullptr;
    }
}

int CMirqSound::Initialize(HWND window)
{
    int failure = 0;
    // Each step runs only after the one before it succeeded, so failure holds the code of the
    // first step that failed.
    if (FAILED(DirectSoundCreate8(nullptr, &m_directSound, nullptr))) {
        m_directSound = nullptr;
        failure = MIRQ_CODE_DSOUND_CREATE_FAILED;
    } else if (FAILED(m_directSound->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        failure = MIRQ_CODE_SOUND_COOPERATIVE_FAILED;
    } else if (FAILED(m_directSound->SetSpeakerConfig(
                   DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_WIDE)))) {
        failure = MIRQ_CODE_SPEAKER_CONFIG_FAILED;
    } else {
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
        if (FAILED(m_directSound->CreateSoundBuffer(&desc, &m_primary, nullptr))) {
            m_primary = nullptr;
            failure = MIRQ_CODE_PRIMARY_BUFFER_FAILED;
        } else {
            WAVEFORMATEX format = {};
            // 2 channels of 16 bits make a 4-byte frame (nBlockAlign), and 44100 frames a second
            // make 176400 bytes a second.
            format.wFormatTag = WAVE_FORMAT_PCM;
            format.nChannels = 2;
            format.nSamplesPerSec = 44100;
            format.wBitsPerSample = 16;
            format.nBlockAlign = 4;
            format.nAvgBytesPerSec = 176400;
            if (FAILED(m_primary->SetFormat(&format))) {
                failure = MIRQ_CODE_PRIMARY_FORMAT_FAILED;
            }
        }
    }
    if (failure != 0) {
        MirqLogCode(failure, kInitContext, nullptr);
        // Half a device is no device: LoadWave then fails and Play does nothing.
        ReleaseAll();
        return 0;
    }
    // The window is recorded only when every step succeeded.
    m_window = window;
    MirqLogCode(MIRQ_CODE_DSOUND_CREATED, nullptr, nullptr);
    return 1;
}

bool CMirqSound::LoadWave(int slot, const char* file)
{
    if (!ValidSlot(slot)) {
        MirqLogCode(MIRQ_CODE_SOUND_INDEX_OUTSIDE, nullptr, nullptr);
        return false;
    }
    int32_t number = slot;
    MirqLogCode(MIRQ_CODE_SOUND_READ_START, nullptr, &number);
    // The slot is emptied first, so a failed load leaves it empty even if it held a sound before.
    ReleaseSlot(slot);

    WAVEFORMATEX format = {};
    uint8_t* data = nullptr;
    uint32_t size = 0;
    bool ok = ReadWaveFile(file, &format, &data, &size);
    if (ok) {
        // Data and size are stored before the buffer is made, because CreateBuffer sizes the
        // buffer from m_dataSize and FillBuffer copies from m_data.
        m_data[slot] = data;
        m_dataSize[slot] = size;
        ok = CreateBuffer(slot, format) && FillBuffer(slot);
    }
    if (!ok) {
        // The slot stays empty.
        ReleaseBuffer(slot);
        delete[] m_data[slot];
        m_data[slot] = nullptr;
        m_dataSize[slot] = 0;
        MirqLogCode(MIRQ_CODE_SOUND_READ_FAILED, nullptr, file);
        return false;
    }
    MirqLogCode(MIRQ_CODE_SOUND_READ, nullptr, file);
    return true;
}

void CMirqSound::Play(int slot, int mode)
{
    // A volume of 0 mutes by not playing at all. Any mode other than 1 plays the sound once.
    if (m_volume <= 0 || !ValidSlot(slot) || !m_buffer[slot]) {
        return;
    }
    IDirectSoundBuffer* buffer = m_buffer[slot];
    // Rewinding first makes a sound that is already playing start over instead of carrying on.
    buffer->SetCurrentPosition(0);
    if (FAILED(buffer->Play(0, 0, mode == 1 ? DSBPLAY_LOOPING : 0))) {
        // A failed Play calls Restore and gives up for this call; the play is not retried.
        buffer->Restore();
    }
}

void CMirqSound::SetVolume(int volume)
{
    // Out-of-range volumes are ignored and the old volume is kept. The new level is sent to each
    // slot that has a buffer at this moment.
    if (volume < 0 || volume > 128) {
        return;
    }
    m_volume = volume;
    LONG level = MirqSoundVolumeToDirectSound(volume);
    for (int slot = 0; slot < MIRQ_SOUND_SLOT_MAX; ++slot) {
        if (m_buffer[slot]) {
            m_buffer[slot]->SetVolume(level);
        }
    }
}

void CMirqSound::ReleaseSlot(int slot)
{
    if (!ValidSlot(slot)) {
        return;
    }
    ReleaseBuffer(slot);
    // The release is logged only when the slot held data, so emptying an empty slot writes
    // nothing.
    if (m_data[slot]) {
        delete[] m_data[slot];
        m_data[slot] = nullptr;
        m_dataSize[slot] = 0;
        int32_t number = slot;
        MirqLogCode(MIRQ_CODE_SOUND_RELEASED, nullptr, &number);
    }
}

int CMirqSound::ReleaseBuffer(int slot)
{
    // An invalid or empty slot counts as released and returns 1.
    if (!ValidSlot(slot) || !m_buffer[slot]) {
        return 1;
    }
    // Release returns the remaining reference count. When it is not zero, a message box is shown,
    // 0 is returned and the pointer stays in the slot.
    if (m_buffer[slot]->Release() != 0) {
        MirqMessageBox(GetActiveWindow(), "バッファの開放に失敗しました", "ERROR", MB_OK);
        return 0;
    }
    m_buffer[slot] = nullptr;
    return 1;
}

bool CMirqSound::CreateBuffer(int slot, const WAVEFORMATEX& fileFormat)
{
    if (!m_directSound || !ValidSlot(slot)) {
        return false;
    }
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = fileFormat.nChannels;
    format.nSamplesPerSec = fileFormat.nSamplesPerSec;
    format.nBlockAlign = fileFormat.nBlockAlign;
    format.wBitsPerSample = fileFormat.wBitsPerSample;
    // The average rate is derived from the file's block size instead of being copied: 4-byte
    // frames at 22050 Hz give 88200 bytes a second.
    format.nAvgBytesPerSec = fileFormat.nBlockAlign * fileFormat.nSamplesPerSec;
    format.cbSize = 0;
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    // The static buffer is exactly as large as the data read from the file.
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = m_dataSize[slot];
    desc.lpwfxFormat = &format;
    if (FAILED(m_directSound->CreateSoundBuffer(&desc, &m_buffer[slot], nullptr))) {
        m_buffer[slot] = nullptr;
        return false;
    }
    return true;
}

bool CMirqSound::FillBuffer(int slot)
{
    if (!ValidSlot(slot) || !m_buffer[slot]) {
        return false;
    }
    IDirectSoundBuffer* buffer = m_buffer[slot];
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstSize = 0;
    DWORD secondSize = 0;
    // The whole buffer is locked from offset 0. A lost buffer is restored and locked once more,
    // and a second failure returns false.
    HRESULT hr = buffer->Lock(0, m_dataSize[slot], &first, &firstSize, &second, &secondSize, 0);
    if (hr == DSERR_BUFFERLOST) {
        buffer->Restore();
        hr = buffer->Lock(0, m_dataSize[slot], &first, &firstSize, &second, &secondSize, 0);
    }
    if (FAILED(hr)) {
        return false;
    }
    // The lock can come back in two pieces; the second piece continues the data right after the
    // first piece's bytes.
    std::memcpy(first, m_data[slot], firstSize);
    if (second) {
        std::memcpy(second, m_data[slot] + firstSize, secondSize);
    }
    buffer->Unlock(first, firstSize, second, secondSize);
    return true;
}

void CMirqSound::ReleaseAll()
{
    // Slot buffers are released before the primary buffer and the device that made them. Slot data
    // blocks are not freed here; the destructor and ReleaseSlot free them.
    for (int slot = 0; slot < MIRQ_SOUND_SLOT_MAX; ++slot) {
        ReleaseBuffer(slot);
    }
    if (m_primary) {
        m_primary->Release();
        m_primary = nullptr;
    }
    if (m_directSound) {
        m_directSound->Release();
        m_directSound = nullptr;
    }
}

IDirectSoundBuffer* CMirqSound::GetBuffer(int slot) const
{
    return ValidSlot(slot) ? m_buffer[slot] : nullptr;
}

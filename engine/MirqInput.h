// Keyboard and joysticks through DirectInput 8, read once a frame.
#pragma once
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
#include <dinput.h>

#include "MirqInputState.h"

#include <cstdint>
#include <vector>

const int MIRQ_INPUT_JOYSTICK_MAX = 16;
const int32_t MIRQ_INPUT_ALL_JOYSTICKS = 0xFFFF;

// Fills a cleared record from one DirectInput joystick state.
void MirqJoyStateFromDevice(const DIJOYSTATE& device, int32_t xThreshold, int32_t yThreshold,
                            MirqJoyState* record);

// Sets each joystick up in turn for the frame read: data format, cooperation with the window,
// axis ranges and mode, then acquires it and keeps its button count. Stops at the first
// step that fails and returns its DirectInput error (0 when all are set up); that pad and
// those after it are marked not ready.
int MirqSetUpJoysticks(IDirectInputDevice8A* const* devices, int count, HWND window, bool* ready,
                       int32_t* buttonCounts);

// Polls each ready joystick into its record, keeping last frame's copy. A joystick that does
// not answer gets a clear record and is acquired again; the ones after it are still read.
// A joystick that is not ready is never touched and keeps a clear record.
void MirqPollJoysticks(IDirectInputDevice8A* const* devices, const bool* ready, int count, MirqJoyState* records,
                       MirqJoyState* previous, int32_t xThreshold, int32_t yThreshold);

// Every byte that any of the records sets.
void MirqMergeJoyStates(const MirqJoyState* records, int count, MirqJoyState* merged);

class CMirqInput {
public:
    CMirqInput();
    // Virtual with Update, so that a test can stand in for the keyboard.
    virtual ~CMirqInput();

    int Initialize(HINSTANCE instance, HWND window);
    virtual const uint8_t* Update();
    void GetJoyButton(MirqJoyState* state, int32_t index);
    int GetJoyButtonCount(int32_t index) const;
    int GetJoyCount() const { return m_joyCount; }
    const uint8_t* GetPreviousKeyState() const { return m_previousKeyState; }
    int Release();

private:
    CMirqInput(const CMirqInput&) = delete;
    CMirqInput& operator=(const CMirqInput&) = delete;

    static BOOL CALLBACK EnumJoystick(LPCDIDEVICEINSTANCEA instance, LPVOID self);

    uint8_t m_keyState[256];
    uint8_t m_previousKeyState[256];
    int32_t m_buttonCount[MIRQ_INPUT_JOYSTICK_MAX];
    std::vector<MirqJoyState> m_joyState;
    std::vector<MirqJoyState> m_previousJoyState;
    HINSTANCE m_instance;
    HWND m_window;
    int m_joyCount;
    int m_joyLimit;
    IDirectInput8A* m_directInput;
    IDirectInputDevice8A* m_keyboard;
    IDirectInputDevice8A* m_joystick[MIRQ_INPUT_JOYSTICK_MAX];
    bool m_joyReady[MIRQ_INPUT_JOYSTICK_MAX];  // set up for the frame read
    DIDEVCAPS m_caps;
    int32_t m_xThreshold;
    int32_t m_yThreshold;
};

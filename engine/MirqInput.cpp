/*
 * Reads the keyboard and up to MIRQ_INPUT_JOYSTICK_MAX game pads through DirectInput 8 for one
 * window. Initialize creates the DirectInput object and keyboard, lets EnumJoystick fill the fixed
 * pad arrays, sizes the per-pad records and hands the pads to MirqSetUpJoysticks, which sets
 * formats, axis ranges and the ready flags. Each Update keeps the previous keyboard and pad
 * states, then reads new ones; MirqPollJoysticks turns raw pad states into flag records through
 * MirqJoyStateFromDevice. GetJoyButton hands out one record or all of them merged. Release, also
 * run by the destructor, frees devices before the DirectInput object, and Update returns null
 * until Initialize has made the keyboard.
 */
#include "MirqInput.h"

#include "MirqLog.h"
#include "MirqLogCodes.h"

#include <mmsystem.h>

#include <cstring>

// Callers index the array Update returns with the MIRQ_KEY codes, so each must equal its
// DirectInput scan code; a mismatch stops the build here.
static_assert(MIRQ_KEY_W == DIK_W && MIRQ_KEY_A == DIK_A && MIRQ_KEY_S == DIK_S && MIRQ_KEY_D == DIK_D,
              "key codes of MirqInputState.h");
static_assert(MIRQ_KEY_Z == DIK_Z && MIRQ_KEY_X == DIK_X && MIRQ_KEY_C == DIK_C && MIRQ_KEY_V == DIK_V &&
                  MIRQ_KEY_F1 == DIK_F1,
              "key codes of MirqInputState.h");
static_assert(MIRQ_KEY_UP == DIK_UP && MIRQ_KEY_LEFT == DIK_LEFT && MIRQ_KEY_RIGHT == DIK_RIGHT &&
                  MIRQ_KEY_DOWN == DIK_DOWN,
              "key codes of MirqInputState.h");

namespace {

const char* const kInitContext = "CMirqInput::Initialize();";
const char* const kReleaseContext = "CMirqInput::Release()";
const char* const kButtonContext = "CMirqInput::GetJoyButton()";

// Every axis gets this range, so the constructor's thresholds of 200 mean a fifth of full
// deflection.
const LONG kAxisMin = -1000;
const LONG kAxisMax = 1000;

struct AxisRangeWork {
    IDirectInputDevice8A* device;
    HRESULT result;
};

// Called once per axis by EnumObjects; the first failed SetProperty stops the walk and its result
// stays in the work record for the caller. A pad without axes leaves DI_OK.
BOOL CALLBACK SetAxisRange(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID work)
{
    auto* w = static_cast<AxisRangeWork*>(work);
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwHow = DIPH_BYID;
    range.diph.dwObj = object->dwType;
    range.lMin = kAxisMin;
    range.lMax = kAxisMax;
    w->result = w->device->SetProperty(DIPROP_RANGE, &range.diph);
    return FAILED(w->result) ? DIENUM_STOP : DIENUM_CONTINUE;
}

} // namespace

void MirqJoyStateFromDevice(const DIJOYSTATE& device, int32_t xThreshold, int32_t yThreshold,
                            MirqJoyState* record)
{
    *record = {};
    // Example: lY -250 with threshold 200 sets Up, -150 sets nothing; the record was cleared
    // first, so unset flags are 0.
    record->Up = device.lY <= -yThreshold ? 1 : 0;
    record->Down = device.lY >= yThreshold ? 1 : 0;
    record->Left = device.lX <= -xThreshold ? 1 : 0;
    record->Right = device.lX >= xThreshold ? 1 : 0;
    for (int b = 0; b < 32; ++b) {
        // DirectInput marks a pressed button by the high bit of its byte.
        if (device.rgbButtons[b] & 0x80) {
            record->Button[b] = 1;
            record->AnyButton = 1;
        }
    }
}

void MirqPollJoysticks(IDirectInputDevice8A* const* devices, const bool* ready, int count, MirqJoyState* records,
                       MirqJoyState* previous, int32_t xThreshold, int32_t yThreshold)
{
    for (int i = 0; i < count; ++i) {
        IDirectInputDevice8A* device = devices[i];
        // The old record is kept before clearing, so a pad that is not ready or fails to poll
        // reads as nothing pressed this frame.
        previous[i] = records[i];
        records[i] = {};
        if (!ready[i]) {
            continue;
        }
        if (FAILED(device->Poll())) {
            // A failed Poll leaves the record clear; reacquiring lets a later frame read again.
            device->Acquire();
            continue;
        }
        DIJOYSTATE state = {};
        HRESULT hr = device->GetDeviceState(sizeof(state), &state);
        if (SUCCEEDED(hr)) {
            MirqJoyStateFromDevice(state, xThreshold, yThreshold, &records[i]);
        } else if (hr == DIERR_INPUTLOST) {
            device->Acquire();
        }
    }
}

void MirqMergeJoyStates(const MirqJoyState* records, int count, MirqJoyState* merged)
{
    *merged = {};
    // Any nonzero byte of any record becomes 1 in the merged one. Example: pad 0 holding Up and
    // pad 1 holding button 3 merge into both; with count 0 all stays clear.
    auto* out = reinterpret_cast<uint8_t*>(merged);
    for (int i = 0; i < count; ++i) {
        const auto* in = reinterpret_cast<const uint8_t*>(&records[i]);
        for (size_t b = 0; b < sizeof(MirqJoyState); ++b) {
            if (in[b]) {
                out[b] = 1;
            }
        }
    }
}

CMirqInput::CMirqInput()
    : m_buttonCount(), m_instance(nullptr), m_window(nullptr), m_joyCount(0), m_joyLimit(0),
      m_directInput(nullptr), m_keyboard(nullptr), m_joystick(), m_joyReady(), m_caps(), m_xThreshold(200),
      m_yThreshold(200)
{
    std::memset(m_keyState, 0, sizeof(m_keyState));
    std::memset(m_previousKeyState, 0, sizeof(m_previousKeyState));
}

CMirqInput::~CMirqInput()
{
    Release();
}

int CMirqInput::Initialize(HINSTANCE instance, HWND window)
{
    m_instance = instance;
    m_window = window;
    // joyGetNumDevs gives how many joysticks the driver supports, not how many are attached; it
    // only caps enumeration.
    m_joyLimit = static_cast<int>(joyGetNumDevs());
    // The device arrays hold 16, whatever the driver supports.
    if (m_joyLimit > MIRQ_INPUT_JOYSTICK_MAX) {
        m_joyLimit = MIRQ_INPUT_JOYSTICK_MAX;
    }

    if (FAILED(DirectInput8Create(instance, 0x0800, IID_IDirectInput8A,
                                  reinterpret_cast<void**>(&m_directInput), nullptr))) {
        m_directInput = nullptr;
        MirqLogCode(MIRQ_CODE_DINPUT_CREATE_FAILED, kInitContext, nullptr);
        return MIRQ_CODE_DINPUT_CREATE_FAILED;
    }
    MirqLogCode(MIRQ_CODE_DINPUT_CREATED, kInitContext, nullptr);

    if (FAILED(m_directInput->CreateDevice(GUID_SysKeyboard, &m_keyboard, nullptr))) {
        m_keyboard = nullptr;
        // Release frees the DirectInput object; the keyboard is already null and skipped.
        Release();
        MirqLogCode(MIRQ_CODE_KEYBOARD_CREATE_FAILED, kInitContext, nullptr);
        return MIRQ_CODE_KEYBOARD_CREATE_FAILED;
    }
    MirqLogCode(MIRQ_CODE_KEYBOARD_CREATED, kInitContext, nullptr);

    if (FAILED(m_keyboard->SetDataFormat(&c_dfDIKeyboard))) {
        Release();
        MirqLogCode(MIRQ_CODE_KEYBOARD_FORMAT_FAILED, kInitContext, nullptr);
        return MIRQ_CODE_KEYBOARD_FORMAT_FAILED;
    }
    MirqLogCode(MIRQ_CODE_KEYBOARD_FORMAT_SET, kInitContext, nullptr);

    if (FAILED(m_keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
        Release();
        MirqLogCode(MIRQ_CODE_KEYBOARD_COOPERATIVE_FAILED, kInitContext, nullptr);
        return MIRQ_CODE_KEYBOARD_COOPERATIVE_FAILED;
    }
    MirqLogCode(MIRQ_CODE_KEYBOARD_COOPERATIVE_SET, kInitContext, nullptr);

    m_joyCount = 0;
    if (FAILED(m_directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumJoystick, this,
                                          DIEDFL_ATTACHEDONLY))) {
        // Pads created before the failure are released so m_joyCount and the arrays agree;
        // keyboard and DirectInput stay.
        for (int i = 0; i < m_joyCount; ++i) {
            m_joystick[i]->Release();
            m_joystick[i] = nullptr;
        }
        m_joyCount = 0;
        MirqLogCode(MIRQ_CODE_NO_JOYSTICK, kInitContext, nullptr);
        return MIRQ_CODE_NO_JOYSTICK;
    }
    int32_t count = m_joyCount;
    MirqLogCode(MIRQ_CODE_JOYSTICK_COUNT, kInitContext, &count);

    // Records are sized to the pads found and indexed by the same numbers as m_joystick.
    m_joyState.assign(m_joyCount, MirqJoyState{});
    m_previousJoyState.assign(m_joyCount, MirqJoyState{});

    // A pad whose set-up failed, and those after it, stay not ready with clear records.
    int result = MirqSetUpJoysticks(m_joystick, m_joyCount, window, m_joyReady, m_buttonCount);
    // Success returns 1, also with no pads; a failed set-up returns its HRESULT, which is
    // negative.
    return result != 0 ? result : 1;
}

BOOL CALLBACK CMirqInput::EnumJoystick(LPCDIDEVICEINSTANCEA instance, LPVOID self)
{
    auto* input = static_cast<CMirqInput*>(self);
    if (input->m_joyCount >= input->m_joyLimit) {
        return DIENUM_STOP;
    }
    IDirectInputDevice8A* device = nullptr;
    if (FAILED(input->m_directInput->CreateDevice(instance->guidInstance, &device, nullptr))) {
        // A device that cannot be created is skipped, so slot numbers follow only the created
        // pads.
        return DIENUM_CONTINUE;
    }
    // m_caps is scratch shared by every callback; only the button count is kept, and set-up
    // replaces it when GetCapabilities succeeds.
    input->m_caps = {};
    input->m_caps.dwSize = sizeof(DIDEVCAPS);
    device->GetCapabilities(&input->m_caps);
    input->m_joystick[input->m_joyCount] = device;
    input->m_buttonCount[input->m_joyCount] = static_cast<int32_t>(input->m_caps.dwButtons);
    ++input->m_joyCount;
    return input->m_joyCount >= input->m_joyLimit ? DIENUM_STOP : DIENUM_CONTINUE;
}

int MirqSetUpJoysticks(IDirectInputDevice8A* const* devices, int count, HWND window, bool* ready,
                       int32_t* buttonCounts)
{
    // All flags are cleared first so an early return leaves every later pad not ready.
    for (int i = 0; i < count; ++i) {
        ready[i] = false;
    }
    for (int i = 0; i < count; ++i) {
        int32_t number = i;
        IDirectInputDevice8A* device = devices[i];
        MirqLogCode(MIRQ_CODE_JOYSTICK_SETUP, kInitContext, &number);

        HRESULT hr = device->SetDataFormat(&c_dfDIJoystick);
        if (FAILED(hr)) {
            MirqLogCode(MIRQ_CODE_JOYSTICK_FORMAT_FAILED, kInitContext, &number);
            return static_cast<int>(hr);
        }
        MirqLogCode(MIRQ_CODE_JOYSTICK_FORMAT_SET, kInitContext, &number);

        hr = device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
        if (FAILED(hr)) {
            MirqLogCode(MIRQ_CODE_JOYSTICK_COOPERATIVE_FAILED, kInitContext, &number);
            return static_cast<int>(hr);
        }
        MirqLogCode(MIRQ_CODE_JOYSTICK_COOPERATIVE_SET, kInitContext, &number);

        AxisRangeWork work = { device, DI_OK };
        device->EnumObjects(SetAxisRange, &work, DIDFT_AXIS);
        hr = work.result;
        if (SUCCEEDED(hr)) {
            DIPROPDWORD mode = {};
            mode.diph.dwSize = sizeof(DIPROPDWORD);
            mode.diph.dwHeaderSize = sizeof(DIPROPHEADER);
            mode.diph.dwHow = DIPH_DEVICE;
            mode.dwData = DIPROPAXISMODE_ABS;
            hr = device->SetProperty(DIPROP_AXISMODE, &mode.diph);
        }
        if (FAILED(hr)) {
            MirqLogCode(MIRQ_CODE_JOYSTICK_PROPERTY_FAILED, kInitContext, &number);
            return static_cast<int>(hr);
        }
        MirqLogCode(MIRQ_CODE_JOYSTICK_PROPERTY_SET, kInitContext, &number);

        // Acquire may fail while the window is in the background; its result is ignored and
        // polling reacquires after a failed poll.
        device->Acquire();
        DIDEVCAPS caps = {};
        caps.dwSize = sizeof(DIDEVCAPS);
        if (SUCCEEDED(device->GetCapabilities(&caps))) {
            buttonCounts[i] = static_cast<int32_t>(caps.dwButtons);
        }
        ready[i] = true;
    }
    return 0;
}

const uint8_t* CMirqInput::Update()
{
    // Null before Initialize, after Release, or when the keyboard could not be made.
    if (!m_keyboard) {
        return nullptr;
    }
    // Copied before reading so callers can find keys just pressed or released.
    std::memcpy(m_previousKeyState, m_keyState, sizeof(m_keyState));
    // With the foreground cooperative level acquisition is lost when the window loses focus, so it
    // is asked for each frame.
    m_keyboard->Acquire();
    // A failed read (focus lost, device gone) must not leave the last keys held down.
    if (FAILED(m_keyboard->GetDeviceState(sizeof(m_keyState), m_keyState))) {
        std::memset(m_keyState, 0, sizeof(m_keyState));
    }
    MirqPollJoysticks(m_joystick, m_joyReady, m_joyCount, m_joyState.data(), m_previousJoyState.data(),
                      m_xThreshold, m_yThreshold);
    return m_keyState;
}

void CMirqInput::GetJoyButton(MirqJoyState* state, int32_t index)
{
    if (index == MIRQ_INPUT_ALL_JOYSTICKS) {
        MirqMergeJoyStates(m_joyState.data(), m_joyCount, state);
        return;
    }
    if (index >= 0 && index < m_joyCount) {
        *state = m_joyState[index];
        return;
    }
    // Out of range: the caller's record is left unchanged and only a log entry is written.
    MirqLogCode(MIRQ_CODE_JOYSTICK_NOT_OPEN, kButtonContext, &index);
}

int CMirqInput::GetJoyButtonCount(int32_t index) const
{
    if (index == MIRQ_INPUT_ALL_JOYSTICKS) {
        // For all pads the largest button count is given; with no pads, 0.
        int most = 0;
        for (int i = 0; i < m_joyCount; ++i) {
            if (m_buttonCount[i] > most) {
                most = m_buttonCount[i];
            }
        }
        return most;
    }
    if (index >= 0 && index < m_joyCount) {
        return m_buttonCount[index];
    }
    return 0;
}

int CMirqInput::Release()
{
    // With nothing created Release does nothing, so the destructor's call after an explicit
    // Release frees nothing twice.
    if (!m_directInput) {
        return 1;
    }
    if (m_keyboard) {
        m_keyboard->Unacquire();
        m_keyboard->Release();
        m_keyboard = nullptr;
        MirqLogCode(MIRQ_CODE_KEYBOARD_RELEASED, kReleaseContext, nullptr);
    }
    for (int i = 0; i < m_joyCount; ++i) {
        if (m_joystick[i]) {
            m_joystick[i]->Unacquire();
            m_joystick[i]->Release();
            m_joystick[i] = nullptr;
        }
        m_joyReady[i] = false;
        int32_t number = i;
        MirqLogCode(MIRQ_CODE_JOYSTICK_RELEASED, kReleaseContext, &number);
    }
    // The records go with the devices.
    m_joyState.clear();
    m_previousJoyState.clear();
    m_joyCount = 0;
    // The DirectInput object goes last, after every device it created.
    m_directInput->Release();
    m_directInput = nullptr;
    MirqLogCode(MIRQ_CODE_DINPUT_RELEASED, kReleaseContext, nullptr);
    return 1;
}

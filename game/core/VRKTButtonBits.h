// The button word built once a frame from the keyboard and the joysticks.
#pragma once
#include <cstdint>

struct MirqJoyState;
struct VRKTSettings;

enum VRKTButtonBits : uint32_t {
    VRKTButtonUp = 0x1,
    VRKTButtonDown = 0x2,
    VRKTButtonLeft = 0x4,
    VRKTButtonRight = 0x8,
    VRKTButtonShot = 0x10,
    VRKTButtonLaser = 0x20,
    VRKTButtonSword = 0x40,
    VRKTButtonZw = 0x80,
    VRKTButtonPause = 0x8000,
};

// The keyboard's bits from a 256-byte DirectInput key state (a key is down at 0x80).
uint32_t VRKTKeyboardButtons(const uint8_t* keys);
// The joystick's bits; button numbers outside 0 to 31 select no button.
uint32_t VRKTJoystickButtons(const MirqJoyState& joy, const VRKTSettings& settings);
// Down now (0x80) and not down in the previous state.
bool VRKTKeyPressed(const uint8_t* keys, const uint8_t* previous, int key);

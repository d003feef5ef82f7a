/*
 * Turns raw input into the VRKTButtonBits word. For the keyboard, the arrow keys or W, A, S and D
 * give the directions, and Z, X, C, V and F1 give the actions. For the joystick, its directions
 * are used along with the button numbers chosen in the settings.
 */
#include "VRKTButtonBits.h"

#include "MirqInputState.h"
#include "VRKTSettings.h"

namespace {

bool Down(const uint8_t* keys, int key)
{
    // Compares with 0x80 exactly, whereas VRKTKeyPressed tests only that bit.
    return keys[key] == 0x80;
}

bool JoyButton(const MirqJoyState& joy, int32_t number)
{
    // Checks the range before indexing, so a negative number such as -1 selects no button.
    return number >= 0 && number < 32 && joy.Button[number] != 0;
}

} // namespace

uint32_t VRKTKeyboardButtons(const uint8_t* keys)
{
    uint32_t b = 0;
    if (Down(keys, MIRQ_KEY_W) || Down(keys, MIRQ_KEY_UP)) {
        b |= VRKTButtonUp;
    }
    if (Down(keys, MIRQ_KEY_S) || Down(keys, MIRQ_KEY_DOWN)) {
        b |= VRKTButtonDown;
    }
    if (Down(keys, MIRQ_KEY_A) || Down(keys, MIRQ_KEY_LEFT)) {
        b |= VRKTButtonLeft;
    }
    if (Down(keys, MIRQ_KEY_D) || Down(keys, MIRQ_KEY_RIGHT)) {
        b |= VRKTButtonRight;
    }
    if (Down(keys, MIRQ_KEY_Z)) {
        b |= VRKTButtonShot;
    }
    if (Down(keys, MIRQ_KEY_X)) {
        b |= VRKTButtonLaser;
    }
    if (Down(keys, MIRQ_KEY_C)) {
        b |= VRKTButtonSword;
    }
    if (Down(keys, MIRQ_KEY_V)) {
        b |= VRKTButtonZw;
    }
    if (Down(keys, MIRQ_KEY_F1)) {
        b |= VRKTButtonPause;
    }
    return b;
}

uint32_t VRKTJoystickButtons(const MirqJoyState& joy, const VRKTSettings& s)
{
    uint32_t b = 0;
    if (joy.Up) {
        b |= VRKTButtonUp;
    }
    if (joy.Down) {
        b |= VRKTButtonDown;
    }
    if (joy.Left) {
        b |= VRKTButtonLeft;
    }
    if (joy.Right) {
        b |= VRKTButtonRight;
    }
    if (JoyButton(joy, s.Shot)) {
        b |= VRKTButtonShot;
    }
    if (JoyButton(joy, s.Laser)) {
        b |= VRKTButtonLaser;
    }
    if (JoyButton(joy, s.Sword)) {
        b |= VRKTButtonSword;
    }
    if (JoyButton(joy, s.Zw)) {
        b |= VRKTButtonZw;
    }
    if (JoyButton(joy, s.Pause)) {
        b |= VRKTButtonPause;
    }
    return b;
}

bool VRKTKeyPressed(const uint8_t* keys, const uint8_t* previous, int key)
{
    // True only on the first frame that a key is down.
    return (keys[key] & 0x80) && !(previous[key] & 0x80);
}

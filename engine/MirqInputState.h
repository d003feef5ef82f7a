// What the input gives the game each frame, as plain data that code without the Windows API
// can read: the joystick record, and the DirectInput key codes (DIK_* of dinput.h) of the
// keys that such code looks up in a 256-byte key state. MirqInput.cpp checks each code
// against dinput.h.
#pragma once
#include <cstdint>

// One joystick as the game sees it: 1 where a button or direction is on, else 0.
struct MirqJoyState {
    uint8_t Button[32];
    uint8_t Up;
    uint8_t Down;
    uint8_t Left;
    uint8_t Right;
    uint8_t Reserved1;  // always 0
    uint8_t AnyButton;
    uint8_t Reserved2;  // always 0
};
static_assert(sizeof(MirqJoyState) == 39, "MirqJoyState is 39 bytes");

const int MIRQ_KEY_W = 0x11;
const int MIRQ_KEY_A = 0x1E;
const int MIRQ_KEY_S = 0x1F;
const int MIRQ_KEY_D = 0x20;
const int MIRQ_KEY_Z = 0x2C;
const int MIRQ_KEY_X = 0x2D;
const int MIRQ_KEY_C = 0x2E;
const int MIRQ_KEY_V = 0x2F;
const int MIRQ_KEY_F1 = 0x3B;
const int MIRQ_KEY_UP = 0xC8;
const int MIRQ_KEY_LEFT = 0xCB;
const int MIRQ_KEY_RIGHT = 0xCD;
const int MIRQ_KEY_DOWN = 0xD0;

// The button word from the keyboard's key state and from a joystick's record.
#include "MirqInputState.h"
#include "VRKTButtonBits.h"
#include "VRKTSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

// One case: the keys held down, each set to 0x80, and the button word they must give; the first
// key names the case when it fails.
struct KeyCase { std::initializer_list<int> keys; uint32_t bits; };

} // namespace

// Each direction has two keys, a letter and an arrow, giving the same bit. Keys together OR their
// bits: W, Z and F1 give 0x1 | 0x10 | 0x8000 = 0x8011.
TEST(VRKTButtonBits, KeyboardTable)
{
    const int q = 0x10, p = 0x19, f2 = 0x3C;  // keys of no button
    const KeyCase cases[] = {
        { { MIRQ_KEY_W }, 0x1 }, { { MIRQ_KEY_UP }, 0x1 }, { { MIRQ_KEY_S }, 0x2 }, { { MIRQ_KEY_DOWN }, 0x2 },
        { { MIRQ_KEY_A }, 0x4 }, { { MIRQ_KEY_LEFT }, 0x4 }, { { MIRQ_KEY_D }, 0x8 }, { { MIRQ_KEY_RIGHT }, 0x8 },
        { { MIRQ_KEY_Z }, 0x10 }, { { MIRQ_KEY_X }, 0x20 }, { { MIRQ_KEY_C }, 0x40 }, { { MIRQ_KEY_V }, 0x80 },
        { { MIRQ_KEY_F1 }, 0x8000 }, { { MIRQ_KEY_W, MIRQ_KEY_Z, MIRQ_KEY_F1 }, 0x8011 }, { { q, p, f2 }, 0 },
    };
    for (const KeyCase& c : cases) {
        uint8_t keys[256] = {};
        for (int k : c.keys) {
            keys[k] = 0x80;
        }
        EXPECT_EQ(VRKTKeyboardButtons(keys), c.bits) << *c.keys.begin();
    }
    // Here 0x81 gives no button, yet VRKTKeyPressed below counts 0x81 as pressed. The button word
    // and the press test read the same byte differently.
    uint8_t keys[256] = {};
    keys[MIRQ_KEY_Z] = 0x81;  // down means exactly 0x80
    EXPECT_EQ(VRKTKeyboardButtons(keys), 0u);
}

TEST(VRKTButtonBits, JoystickTableWithTheIniButtons)
{
    VRKTSettings s;
    // Zeroed first so that every field the test does not set is 0. The last part of the test shows
    // that 0 puts an action on button 0.
    std::memset(&s, 0, sizeof(s));
    s.Shot = 3;
    s.Laser = 4;
    s.Sword = 31;
    s.Zw = 32;      // outside 0 to 31: no button
    s.Pause = -1;   // likewise
    struct Case { int button; uint8_t up, down, left, right; uint32_t bits; };
    // Each case holds one button (−1 for none) or one direction. Shot on 3 gives 0x10, Laser on 4
    // gives 0x20, Sword on 31 gives 0x40. Button 0 carries no action here, so it gives 0.
    const Case cases[] = {
        { -1, 1, 0, 0, 0, 0x1 }, { -1, 0, 1, 0, 0, 0x2 }, { -1, 0, 0, 1, 0, 0x4 }, { -1, 0, 0, 0, 1, 0x8 },
        { 3, 0, 0, 0, 0, 0x10 }, { 4, 0, 0, 0, 0, 0x20 }, { 31, 0, 0, 0, 0, 0x40 }, { 0, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        MirqJoyState joy;
        std::memset(&joy, 0, sizeof(joy));
        if (c.button >= 0) {
            joy.Button[c.button] = 1;
        }
        joy.Up = c.up;
        joy.Down = c.down;
        joy.Left = c.left;
        joy.Right = c.right;
        EXPECT_EQ(VRKTJoystickButtons(joy, s), c.bits) << c.button;
    }
    VRKTSettings zero;
    std::memset(&zero, 0, sizeof(zero));  // no ini: all five actions on button 0
    MirqJoyState joy;
    std::memset(&joy, 0, sizeof(joy));
    joy.Button[0] = 1;
    // Every action on button 0 sets all of 0x10, 0x20, 0x40, 0x80 and 0x8000 at once: 0xF0 +
    // 0x8000 = 0x80F0.
    EXPECT_EQ(VRKTJoystickButtons(joy, zero), 0x80F0u);
}

TEST(VRKTButtonBits, AKeyIsPressedInTheFrameItsTopBitComesOn)
{
    // A key counts as pressed only when bit 0x80 is set now and clear before; the low bits are
    // ignored. So 0x80 after 0x7F is pressed, and 0x7F after 0x00 is not.
    struct Case { uint8_t now, before; bool pressed; };
    const Case cases[] = {
        { 0x80, 0x00, true }, { 0x81, 0x00, true }, { 0x80, 0x80, false }, { 0x00, 0x80, false },
        { 0x7F, 0x00, false }, { 0x80, 0x7F, true },
    };
    for (const Case& c : cases) {
        uint8_t keys[256] = {};
        uint8_t previous[256] = {};
        keys[MIRQ_KEY_X] = c.now;
        previous[MIRQ_KEY_X] = c.before;
        EXPECT_EQ(VRKTKeyPressed(keys, previous, MIRQ_KEY_X), c.pressed) << int(c.now) << "/" << int(c.before);
    }
}

// The colours of the fades and the white flashes, from their counters.
#include "VRKTScreenEffects.h"

#include <gtest/gtest.h>

TEST(VRKTScreenEffects, FadeAndWhiteColours)
{
    struct Case { bool out, in, delayed; int c, length; uint32_t color; };
    const Case cases[] = {
        { false, true, false, 120, 120, 0xFF000000 },  // first frame of a fade-in: black
        { false, true, false, 90, 120, 0xFF3FFF3F },   // 30 frames in: full green
        { false, true, false, 0, 120, 0xFFFFFFFF },
        { true, false, false, 15, 60, 0xFF3FFF3F },    // fade-out: green full down to 15
        { true, false, false, 14, 60, 0xFF3BEE3B },
        { true, true, false, 50, 60, 0xFFD4FFD4 },     // a fade-out wins over a fade-in (0xFF2AAA2A)
        { false, false, true, 15, 30, 0xFF7F7F7F },    // the delayed switch fades evenly
        { false, false, false, 15, 30, 0xFFFFFFFF },
        { true, false, false, -1, 60, 0xFFFFFFFF },
        { true, false, false, 0, 0, 0xFFFFFFFF },      // length 0: nothing to divide by
        { false, false, true, 0, -5, 0xFFFFFFFF },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VRKTFadeColor(c.out, c.in, c.delayed, c.c, c.length), c.color) << c.c << "/" << c.length;
    }
    EXPECT_EQ(VRKTWhiteColor(7, 8, 8, 8), 0xFF1F7F1Fu);  // white-out first
    EXPECT_EQ(VRKTWhiteColor(0, 8, 8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(VRKTWhiteColor(0, 8, 1, 8), 0xFF1F7F1Fu);
    EXPECT_EQ(VRKTWhiteColor(0, 8, 0, 8), 0u);
    EXPECT_EQ(VRKTWhiteColor(0, 0, 0, 0), 0u);
}

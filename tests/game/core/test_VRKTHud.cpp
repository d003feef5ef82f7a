// The stage HUD as the list of draws it makes from plain values.
#include "VRKTHud.h"

#include "VRKTSpriteSlots.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

namespace {

// Every gauge and the lives are full. The score, bullets, items, timer and extend pieces stay 0,
// so each test changes only what it checks.
VRKTHudValues Full()
{
    VRKTHudValues v = {};
    v.extendLimit = 16;
    v.lockFree = 8;
    v.lockMax = 8;
    v.swordGauge = 1024;
    v.swordMax = 1024;
    v.lives = 6;
    v.livesMax = 6;
    return v;
}

// The characters drawn in one row, and their colours.
struct Row {
    std::string text;
    std::vector<uint32_t> colors;
};

// Collects, in draw order, the characters drawn at height y with their colours. The score row is
// at 65 (14 digits), bullets at 113 and items at 127 (6 digits each).
Row RowAt(const std::vector<VRKTHudDraw>& draws, float y)
{
    Row row;
    for (const VRKTHudDraw& d : draws) {
        if (d.kind == VRKTHudChar && d.y == y) {
            row.text += d.c;
            row.colors.push_back(d.color);
        }
    }
    return row;
}

// Keeps the sprite draws of slot 23, the life icons. The tests expect two draws per life, a pulse
// and then the icon itself.
std::vector<VRKTHudDraw> Icons(const std::vector<VRKTHudDraw>& draws)
{
    std::vector<VRKTHudDraw> icons;
    for (const VRKTHudDraw& d : draws) {
        if (d.kind == VRKTHudSprite && d.slot == 23) {
            icons.push_back(d);
        }
    }
    return icons;
}

const uint32_t D = VRKT_HUD_DIM;
const uint32_t W = VRKT_HUD_WHITE;

} // namespace

// Zeros before the first nonzero digit are dim. The last digit is white even when it is 0, so a
// score of 0 gives 13 dim and 1 white. For 105, only the two leading zeros are dim.
TEST(VRKTHud, DigitColoursDimTheLeadingZeros)
{
    std::vector<VRKTHudDraw> draws;
    VRKTHudValues v = Full();
    VRKTBuildHud(v, &draws);
    Row zero = RowAt(draws, 65.0f);
    EXPECT_EQ(zero.text, "00000000000000");
    EXPECT_EQ(zero.colors, std::vector<uint32_t>({ D, D, D, D, D, D, D, D, D, D, D, D, D, W }));

    v.score = 1234;
    v.bullets = 0;
    v.items = 105;
    VRKTBuildHud(v, &draws);
    Row score = RowAt(draws, 65.0f);
    EXPECT_EQ(score.text, "00000000001234");
    EXPECT_EQ(score.colors, std::vector<uint32_t>({ D, D, D, D, D, D, D, D, D, D, W, W, W, W }));
    Row bullets = RowAt(draws, 113.0f);
    EXPECT_EQ(bullets.text, "000000");
    EXPECT_EQ(bullets.colors, std::vector<uint32_t>({ D, D, D, D, D, W }));
    Row items = RowAt(draws, 127.0f);
    EXPECT_EQ(items.text, "000105");
    EXPECT_EQ(items.colors, std::vector<uint32_t>({ D, D, D, W, W, W }));  // the inner 0 stays white
}

TEST(VRKTHud, ScorePrintsAllSixtyFourBits)
{
    std::vector<VRKTHudDraw> draws;
    VRKTHudValues v = Full();
    v.score = 98765432101234LL;
    VRKTBuildHud(v, &draws);
    EXPECT_EQ(RowAt(draws, 65.0f).text, "98765432101234");
    // 4294967296 + 5 = 4294967301, padded to 14 digits. A value cut to 32 bits would show
    // 00000000000005.
    v.score = 4294967296LL + 5;  // past 32 bits
    VRKTBuildHud(v, &draws);
    EXPECT_EQ(RowAt(draws, 65.0f).text, "00004294967301");
}

// The first six draws are bar and cap pairs for extend, lock and sword. Bar width is the gauge's
// share of its full width: 8/16 of 150 is 75 (625 to 700), and 2/8 or 256/1024 of 140 is 35 (630
// to 665). v0 picks the gauge's strip, a quarter of the texture tall.
TEST(VRKTHud, GaugeWidthsAndCaps)
{
    std::vector<VRKTHudDraw> draws;
    VRKTHudValues v = Full();
    v.extendPieces = 8;
    v.lockFree = 2;
    v.swordGauge = 256;
    VRKTBuildHud(v, &draws);
    ASSERT_GE(draws.size(), 6u);
    struct Expect { float x0, y0, x1, y1, v0, capX, capY; };
    const Expect e[] = {
        { 625.0f, 255.0f, 700.0f, 272.0f, 0.5f, 703.5f, 263.5f },   // extend: 8 of 16 is 75 pixels
        { 630.0f, 382.0f, 665.0f, 398.0f, 0.0f, 668.5f, 390.5f },   // lock: 2 of 8 is 35
        { 630.0f, 422.0f, 665.0f, 438.0f, 0.25f, 663.0f, 430.5f },  // sword: 256 of 1024 is 35
    };
    // Gauge i's bar is draw 2i and its cap is draw 2i + 1. The cap reads the right half of the
    // texture, u 0.5 to 1, on the bar's strip.
    for (int i = 0; i < 3; ++i) {
        const VRKTHudDraw& bar = draws[2 * i];
        const VRKTHudDraw& cap = draws[2 * i + 1];
        SCOPED_TRACE(i);
        EXPECT_EQ(bar.kind, VRKTHudRectUV);
        EXPECT_EQ(bar.slot, 22);
        EXPECT_FLOAT_EQ(bar.x, e[i].x0);
        EXPECT_FLOAT_EQ(bar.y, e[i].y0);
        EXPECT_FLOAT_EQ(bar.x1, e[i].x1);
        EXPECT_FLOAT_EQ(bar.y1, e[i].y1);
        EXPECT_EQ(bar.u0, 0.0f);
        EXPECT_EQ(bar.u1, 0.5f);
        EXPECT_EQ(bar.v0, e[i].v0);
        EXPECT_EQ(bar.v1, e[i].v0 + 0.25f);
        EXPECT_EQ(cap.kind, VRKTHudRect);
        EXPECT_FLOAT_EQ(cap.x, e[i].capX);
        EXPECT_FLOAT_EQ(cap.y, e[i].capY);
        EXPECT_EQ(cap.u0, 0.5f);
        EXPECT_EQ(cap.u1, 1.0f);
        EXPECT_EQ(cap.v0, e[i].v0);
    }
    // The frames come after the gauges, over them.
    EXPECT_EQ(draws[6].slot, 11);
    EXPECT_EQ(draws[7].slot, 12);
    EXPECT_EQ(draws[7].x, 703.5f);
}

// At timer 0 the pulses are staggered per icon. Scale grows by 10/60 per icon, and alpha falls
// with it: 255 × 50/60 = 212.5, given as 212, and 255 × 40/60 = 170. The icons are 24 pixels apart
// from 640.5.
TEST(VRKTHud, LifeIconsPulseOneAfterAnother)
{
    std::vector<VRKTHudDraw> draws;
    VRKTHudValues v = Full();
    v.lives = 3;
    v.timer = 0;
    VRKTBuildHud(v, &draws);
    std::vector<VRKTHudDraw> icons = Icons(draws);
    ASSERT_EQ(icons.size(), 6u);
    const float scales[] = { 1.0f, 1.0f + 10.0f / 60.0f, 1.0f + 20.0f / 60.0f };
    const uint32_t alphas[] = { 255, 212, 170 };
    for (int i = 0; i < 3; ++i) {
        const VRKTHudDraw& pulse = icons[2 * i];
        const VRKTHudDraw& icon = icons[2 * i + 1];
        EXPECT_FLOAT_EQ(pulse.scale, scales[i]) << i;
        EXPECT_EQ(pulse.alpha, alphas[i]) << i;
        EXPECT_EQ(pulse.x, 640.5f + 24.0f * i);
        EXPECT_EQ(pulse.y, 240.5f);
        EXPECT_EQ(icon.scale, 1.0f);
        EXPECT_EQ(icon.alpha, 255u);
        EXPECT_EQ(icon.x, pulse.x);
    }

    // No lives means no icon draws at all, neither pulses nor icons.
    v.lives = 0;
    VRKTBuildHud(v, &draws);
    EXPECT_TRUE(Icons(draws).empty());
}

TEST(VRKTHud, ALifeCountFromTheScriptMakesNoMoreIconsThanTheSpriteDraws)
{
    std::vector<VRKTHudDraw> draws;
    VRKTHudValues v = Full();
    // The stage script's Life may hold any number; the sprite draws no more than its quads.
    v.lives = 1 << 20;
    VRKTBuildHud(v, &draws);
    ASSERT_EQ(Icons(draws).size(), static_cast<size_t>(VRKT_SPRITE_QUADS));
    v.lives = INT_MAX;
    VRKTBuildHud(v, &draws);
    std::vector<VRKTHudDraw> icons = Icons(draws);
    EXPECT_EQ(icons.size(), static_cast<size_t>(VRKT_SPRITE_QUADS));
    // icons[2] is the second life's pulse, still one 24-pixel step along when the count is capped.
    EXPECT_EQ(icons[2].x, 640.5f + 24.0f);
}

TEST(VRKTHud, GroupLineShowsNeverSpawnedAs255)
{
    char line[64];
    // Each group is written as its index, then its counter in braces, then a space. A counter of
    // 255 is printed as the number itself.
    VRKTHudGroupLine(line, sizeof(line), 255, 3);
    EXPECT_STREQ(line, "0={255} 1={3} ");
}

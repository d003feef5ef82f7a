// The stage's HUD as a list of sprite draws made from plain values, so that what it shows
// can be checked without a device; the stage hands the list to the sprite.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct VRKTHudValues {
    int32_t extendPieces;
    int32_t extendLimit;
    int32_t lockFree;
    int32_t lockMax;
    int32_t swordGauge;
    int32_t swordMax;
    int32_t lives;
    int32_t livesMax;
    int64_t score;
    int32_t bullets;
    int32_t items;
    int32_t timer;
};

enum VRKTHudDrawKind {
    VRKTHudRectUV,  // DrawRectUV: corners (x, y) and (x1, y1)
    VRKTHudRect,    // DrawRect, centred on (x, y)
    VRKTHudSprite,  // Draw, centred on (x, y)
    VRKTHudChar,    // DrawChar from the font slot at (x, y)
};

struct VRKTHudDraw {
    int32_t kind;
    int32_t slot;
    float x, y;
    float x1, y1;
    float u0, v0, u1, v1;
    float scale;  // both axes
    uint32_t alpha;
    uint32_t color;
    char c;
};

const uint32_t VRKT_HUD_DIM = 0xFF7F7F7F;
const uint32_t VRKT_HUD_WHITE = 0xFFFFFFFF;

// Replaces the list with this frame's draws, in drawing order.
void VRKTBuildHud(const VRKTHudValues& values, std::vector<VRKTHudDraw>* out);
// Leading zeros dim, the rest and the last character white.
void VRKTDigitColors(const char* row, int count, uint32_t* colors);
// The debug line of the counters of groups 0 and 1.
void VRKTHudGroupLine(char* out, size_t size, uint8_t group0, uint8_t group1);

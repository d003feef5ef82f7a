/*
 * VRKTBuildHud turns one frame's VRKTHudValues into a list of VRKTHudDraw records: three gauge
 * bars with their caps, the two frame sprites, the score, bullet and item counters as font
 * characters, and then the life icons. Blank gives every record the shared defaults, and each
 * helper overrides only what its kind of draw needs. VRKTDigitColors dims the leading zeros of a
 * zero-padded row. VRKTHudGroupLine builds a separate debug text line.
 */
#include "VRKTHud.h"

#include "VRKTSpriteSlots.h"

#include <algorithm>
#include <cstdio>

namespace {

// Every draw starts at scale 1, full alpha and white, with its corners and UVs zeroed.
VRKTHudDraw Blank(int kind, int slot, float x, float y)
{
    VRKTHudDraw d = {};
    d.kind = kind;
    d.slot = slot;
    d.x = x;
    d.y = y;
    d.scale = 1.0f;
    d.alpha = 255;
    d.color = VRKT_HUD_WHITE;
    return d;
}

// A bar from (x, top) w pixels long in one quarter row of the gauge picture, and its cap.
void Gauge(std::vector<VRKTHudDraw>* out, float w, float x, float top, float bottom, float capX, float capY,
           float v0)
{
    // The bar takes the left half of the gauge picture (u 0 to 0.5) and the cap takes the right
    // half. Each call's v0 picks its quarter row: 0.5 for extend, 0 for lock, 0.25 for the sword.
    VRKTHudDraw bar = Blank(VRKTHudRectUV, VRKTSlotGauges, x, top);
    bar.x1 = x + w;
    bar.y1 = bottom;
    bar.u0 = 0.0f;
    bar.u1 = 0.5f;
    bar.v0 = v0;
    bar.v1 = v0 + 0.25f;
    out->push_back(bar);
    // The cap sits at capX + w, so it follows the end of the bar as the bar grows.
    VRKTHudDraw cap = Blank(VRKTHudRect, VRKTSlotGauges, capX + w, capY);
    cap.u0 = 0.5f;
    cap.u1 = 1.0f;
    cap.v0 = v0;
    cap.v1 = v0 + 0.25f;
    out->push_back(cap);
}

float Width(int32_t value, int32_t length, int32_t limit)
{
    // The value scaled to length pixels over limit. For example, 3 of 6 extend pieces with length
    // 150 gives a bar 75 pixels long.
    return static_cast<float>(value * length) / static_cast<float>(limit);
}

void Digits(std::vector<VRKTHudDraw>* out, const char* text, int count, float x, float y)
{
    // There is room for 16 colours, so count must stay at 16 or less; the largest row used here is
    // 14.
    uint32_t colors[16];
    VRKTDigitColors(text, count, colors);
    for (int i = 0; i < count; ++i) {
        // Characters are 11 pixels apart.
        VRKTHudDraw d = Blank(VRKTHudChar, VRKTSlotFont, x + 11.0f * i, y);
        d.c = text[i];
        d.color = colors[i];
        out->push_back(d);
    }
}

} // namespace

void VRKTDigitColors(const char* row, int count, uint32_t* colors)
{
    bool lit = false;
    for (int i = 0; i < count; ++i) {
        // Once a non-zero character is met, every character after it stays lit. For example,
        // "000120" gives dim, dim, dim, white, white, white, and "000000" lights only its last
        // zero.
        lit = lit || row[i] != '0' || i == count - 1;
        colors[i] = lit ? VRKT_HUD_WHITE : VRKT_HUD_DIM;
    }
}

void VRKTBuildHud(const VRKTHudValues& v, std::vector<VRKTHudDraw>* out)
{
    out->clear();
    Gauge(out, Width(v.extendPieces, 150, v.extendLimit), 625.0f, 255.0f, 272.0f, 628.5f, 263.5f, 0.5f);
    Gauge(out, Width(v.lockFree, 140, v.lockMax), 630.0f, 382.0f, 398.0f, 633.5f, 390.5f, 0.0f);
    Gauge(out, Width(v.swordGauge, 140, v.swordMax), 630.0f, 422.0f, 438.0f, 628.0f, 430.5f, 0.25f);

    out->push_back(Blank(VRKTHudSprite, VRKTSlotFrameLeft, 49.5f, 299.5f));
    out->push_back(Blank(VRKTHudSprite, VRKTSlotFrameRight, 703.5f, 299.5f));

    char text[32];
    // Zero-padded to 14 digits; Digits draws only the first 14 characters.
    std::snprintf(text, sizeof(text), "%014lld", static_cast<long long>(v.score));
    Digits(out, text, 14, 632.0f, 65.0f);
    std::snprintf(text, sizeof(text), "%06ld", static_cast<long>(v.bullets));
    Digits(out, text, 6, 694.0f, 113.0f);
    std::snprintf(text, sizeof(text), "%06ld", static_cast<long>(v.items));
    Digits(out, text, 6, 694.0f, 127.0f);

    // Each icon pulses once every P frames, 10 frames behind the one before it.
    int32_t period = v.livesMax * 10;
    // The stage script sets any number of lives; icons past what the sprite stages in a frame
    // would not be drawn, so none are made.
    int32_t icons = std::min(v.lives, static_cast<int32_t>(VRKT_SPRITE_QUADS / 2));
    // The period > 0 test stops a livesMax of 0 or less from dividing by zero; then no icons are
    // drawn.
    for (int32_t i = 0; i < icons && period > 0; ++i) {
        // Example: livesMax 3 gives a period of 30. With timer 25, icon 1 has m = 35 % 30 = 5, so
        // its scale is about 1.17 and its alpha is 5 * 255 / 30... more exactly (30 - 5) * 255 /
        // 30 = 212.
        int32_t m = (v.timer + 10 * i) % period;
        VRKTHudDraw pulse = Blank(VRKTHudSprite, VRKTSlotLifeIcon, 640.5f + 24.0f * i, 240.5f);
        pulse.scale = static_cast<float>(m) / static_cast<float>(period) + 1.0f;
        pulse.alpha = static_cast<uint32_t>((period - m) * 255 / period);
        out->push_back(pulse);
        // A plain icon is pushed after the pulse at the same point, so it is drawn over the pulse
        // as it grows and fades.
        out->push_back(Blank(VRKTHudSprite, VRKTSlotLifeIcon, pulse.x, pulse.y));
    }
}

void VRKTHudGroupLine(char* out, size_t size, uint8_t group0, uint8_t group1)
{
    // A group counter of -1 arrives as the byte 255, so it shows as {255}.
    std::snprintf(out, size, "%d={%d} %d={%d} ", 0, group0, 1, group1);
}

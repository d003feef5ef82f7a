/*
 * Device-free math for the 2D draws: quad corners with rotation and anchoring, half-texel UV
 * insets, strip texture coordinates, bitmap-font cells and text layout. MirqLayoutText measures
 * with MirqTextWidest first, and both break lines through Wraps, so alignment offsets match where
 * lines break.
 */
#include "MirqGraphicMath.h"

#include "MirqPi.h"

#include <algorithm>
#include <cmath>

void MirqCenteredQuad(MirqPoint2 corners[4], float x, float y, float w, float h, float angle)
{
    const float dx[4] = { -w / 2, w / 2, w / 2, -w / 2 };
    const float dy[4] = { -h / 2, -h / 2, h / 2, h / 2 };
    if (angle == 0.0f) {
        for (int i = 0; i < 4; ++i) {
            corners[i].x = x + dx[i];
            corners[i].y = y + dy[i];
        }
        return;
    }
    float a = angle / 180.0f * MIRQ_PI_ROUNDED;
    float c = std::cos(a);
    float s = std::sin(a);
    for (int i = 0; i < 4; ++i) {
        // At 90 degrees the top-left offset (-w/2, -h/2) lands at (x + h/2, y - w/2).
        corners[i].x = x + dx[i] * c - dy[i] * s;
        corners[i].y = y + dx[i] * s + dy[i] * c;
    }
}

void MirqAnchorQuad(MirqPoint2 corners[4], uint8_t anchor, float w, float h)
{
    float ox = 0.0f;
    float oy = 0.0f;
    // Bit 1 moves the quad right by w/2 so its left edge sits on x; bit 4 moves it left so its
    // right edge does.
    if (anchor & 1) {
        ox = -w / 2;
    } else if (anchor & 4) {
        ox = w / 2;
    }
    if (anchor & 2) {
        oy = -h / 2;
    } else if (anchor & 8) {
        oy = h / 2;
    }
    for (int i = 0; i < 4; ++i) {
        corners[i].x -= ox;
        corners[i].y -= oy;
    }
}

void MirqInsetQuadUV(float* u0, float* v0, float* u1, float* v1, float invWidth, float invHeight)
{
    float hu = invWidth / 2;
    float hv = invHeight / 2;
    // Flipped ranges shrink too: u0 0.5 and u1 0.25 with invWidth 1/256 become 0.5 - 1/512 and
    // 0.25 + 1/512.
    if (*u1 > *u0) {
        *u0 += hu;
        *u1 -= hu;
    } else {
        *u0 -= hu;
        *u1 += hu;
    }
    if (*v1 > *v0) {
        *v0 += hv;
        *v1 -= hv;
    } else {
        *v0 -= hv;
        *v1 += hv;
    }
}

float MirqStripV(int vOffset, int vDivisor, int j)
{
    // j / 2 gives each pair one v. Vertices 0 and 1 get vOffset / vDivisor, and vertices 2 and 3
    // get (vOffset + 1) / vDivisor.
    return static_cast<float>(vOffset + j / 2) / static_cast<float>(vDivisor);
}

float MirqClosedStripU(float u0, float u1, int j, int n)
{
    return u0 + (u1 - u0) * static_cast<float>(j / 2) / static_cast<float>(n / 2);
}

bool MirqGlyphCell(char c, float* u0, float* v0, float* u1, float* v1)
{
    int code = static_cast<signed char>(c);
    if (code < 32 || code > 126) {
        return false;
    }
    // Sixteen cells a row from the space onward: 'A' (65) is cell 33, column 1, row 2, so u0 =
    // 0.0625 and v0 = 0.25.
    int i = code - 32;
    *u0 = static_cast<float>(i % 16) * 0.0625f;
    *v0 = static_cast<float>(i / 16) * 0.125f;
    *u1 = *u0 + 0.0625f;
    *v1 = *v0 + 0.125f;
    return true;
}

namespace {

bool Wraps(float pen, float advance, float wrapWidth)
{
    // With advance 22 and wrap width 100, a line breaks once the pen reaches 89, which happens
    // after the fifth character at 110.
    return wrapWidth > 0.0f && pen >= wrapWidth - advance / 2;
}

} // namespace

float MirqTextWidest(const char* text, float advance, float wrapWidth)
{
    float pen = 0.0f;
    float widest = 0.0f;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            pen = 0.0f;
        } else {
            pen += advance;
            if (Wraps(pen, advance, wrapWidth)) {
                pen = 0.0f;
            }
        }
        // The maximum is taken after a wrap has reset the pen, so in that example the wrapped line
        // counts as 88, the reach of its first four characters.
        widest = std::max(widest, pen);
    }
    return widest;
}

void MirqLayoutText(std::vector<MirqGlyphPlace>* out, const char* text, float x, float y, float advance,
                    float lineHeight, float wrapWidth, uint8_t align)
{
    out->clear();
    float widest = MirqTextWidest(text, advance, wrapWidth);
    float start = x;
    bool aligned = true;
    if (align == 1) {
        start = x - widest;
    } else if (align == 2) {
        start = x - widest / 2;
    } else if (align != 0) {
        aligned = false;
    }
    float pen = start;
    float lineY = y;
    for (const char* p = text; *p; ++p) {
        bool newLine = false;
        if (*p == '\n') {
            newLine = true;
        } else {
            out->push_back({ pen, lineY, *p });
            pen += advance;
            newLine = Wraps(pen, advance, wrapWidth);
        }
        if (newLine) {
            lineY += lineHeight;
            if (aligned) {
                pen = start;
            }
        }
    }
}

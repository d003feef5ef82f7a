// The geometry and text layout behind the 2D draws, kept apart from the device.
#pragma once
#include <cstdint>
#include <vector>

const float MIRQ_TEXT_DEFAULT_ADVANCE = 22.0f;

struct MirqPoint2 {
    float x;
    float y;
};

// Corners of a w × h quad centred on (x, y) and turned by angle degrees (a positive
// angle turns clockwise on the screen): top-left, top-right, bottom-right, bottom-left.
void MirqCenteredQuad(MirqPoint2 corners[4], float x, float y, float w, float h, float angle);

// Shifts the corners along the screen axes so that the edges named by the anchor bits
// (MirqAnchor) sit at the quad's point; bit 1 wins over 4, bit 2 over 8.
void MirqAnchorQuad(MirqPoint2 corners[4], uint8_t anchor, float w, float h);

// Moves a sub-rectangle's texture coordinates half a texel inward, whichever way they run.
void MirqInsetQuadUV(float* u0, float* v0, float* u1, float* v1, float invWidth, float invHeight);

// v of strip vertex j: one step of 1 / divisor per pair of points.
float MirqStripV(int vOffset, int vDivisor, int j);

// u of closed-strip vertex j of n: from u0 to u1 in steps of one pair.
float MirqClosedStripU(float u0, float u1, int j, int n);

// Bitmap-font cell of a character in a 16 × 8 grid; false outside 32 to 126.
bool MirqGlyphCell(char c, float* u0, float* v0, float* u1, float* v1);

struct MirqGlyphPlace {
    float x;  // glyph centre
    float y;
    char c;
};

// The reach of the widest line, counted from 0. wrapWidth 0 or below never wraps.
float MirqTextWidest(const char* text, float advance, float wrapWidth);

// Where DrawString puts each character but line feeds (MirqTextAlign align; any other
// value starts the first line at x and lets later lines keep the pen's x).
void MirqLayoutText(std::vector<MirqGlyphPlace>* out, const char* text, float x, float y, float advance,
                    float lineHeight, float wrapWidth, uint8_t align);

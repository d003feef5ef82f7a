#include "MirqGraphicMath.h"
#include "support/TestSupport.h"

#include <string>

namespace {

void ExpectCorners(const MirqPoint2 c[4], const float expected[8], float tolerance = 1e-4f)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i].x, expected[i * 2], tolerance) << "corner " << i;
        EXPECT_NEAR(c[i].y, expected[i * 2 + 1], tolerance) << "corner " << i;
    }
}

} // namespace

TEST(MirqGraphicMath, CenteredQuadUnrotatedIsExact)
{
    MirqPoint2 c[4];
    // A 100 × 50 picture at scale 2.
    MirqCenteredQuad(c, 400.0f, 300.0f, 200.0f, 100.0f, 0.0f);
    const float expected[8] = { 300, 250, 500, 250, 500, 350, 300, 350 };
    ExpectCorners(c, expected, 0.0f);
}

TEST(MirqGraphicMath, PositiveAngleTurnsClockwiseOnScreen)
{
    MirqPoint2 c[4];
    MirqCenteredQuad(c, 0.0f, 0.0f, 20.0f, 10.0f, 90.0f);
    // Screen y grows downwards: the top-left corner swings to the top-right.
    const float expected[8] = { 5, -10, 5, 10, -5, 10, -5, -10 };
    ExpectCorners(c, expected);
    MirqCenteredQuad(c, 10.0f, 10.0f, 20.0f, 20.0f, 180.0f);
    const float half[8] = { 20, 20, 0, 20, 0, 0, 20, 0 };
    ExpectCorners(c, half);
}

TEST(MirqGraphicMath, AnchorPutsTheNamedEdgesAtThePoint)
{
    struct Case {
        uint8_t anchor;
        float left, top;  // where the unrotated 40 × 20 quad at (100, 100) starts
    };
    const Case cases[] = {
        { 0, 80, 90 },       // centred
        { 1 | 2, 100, 100 }, // top-left corner at the point
        { 4 | 8, 60, 80 },   // bottom-right corner at the point
        { 5, 100, 90 },      // bit 1 wins over bit 4
        { 2 | 8, 80, 100 },  // bit 2 wins over bit 8
        { 8, 80, 80 },
    };
    for (const Case& k : cases) {
        MirqPoint2 c[4];
        MirqCenteredQuad(c, 100.0f, 100.0f, 40.0f, 20.0f, 0.0f);
        MirqAnchorQuad(c, k.anchor, 40.0f, 20.0f);
        const float expected[8] = { k.left, k.top, k.left + 40, k.top, k.left + 40, k.top + 20, k.left, k.top + 20 };
        SCOPED_TRACE(static_cast<int>(k.anchor));
        ExpectCorners(c, expected);
    }
}

TEST(MirqGraphicMath, AnchorShiftFollowsTheScreenAxesAfterRotation)
{
    MirqPoint2 c[4];
    MirqCenteredQuad(c, 0.0f, 0.0f, 40.0f, 20.0f, 90.0f);
    MirqAnchorQuad(c, 1 | 2, 40.0f, 20.0f);
    // Turned about its centre, then moved by (+20, +10) along x and y.
    const float expected[8] = { 30, -10, 30, 30, 10, 30, 10, -10 };
    ExpectCorners(c, expected);
}

TEST(MirqGraphicMath, QuadInsetMovesInwardEitherWay)
{
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    MirqInsetQuadUV(&u0, &v0, &u1, &v1, 1.0f / 64, 1.0f / 32);
    EXPECT_FLOAT_EQ(u0, 0.5f / 64);
    EXPECT_FLOAT_EQ(u1, 1.0f - 0.5f / 64);
    EXPECT_FLOAT_EQ(v0, 0.5f / 32);
    EXPECT_FLOAT_EQ(v1, 1.0f - 0.5f / 32);
    // Given right to left and bottom to top: still inward.
    u0 = 1.0f, v0 = 1.0f, u1 = 0.0f, v1 = 0.0f;
    MirqInsetQuadUV(&u0, &v0, &u1, &v1, 1.0f / 64, 1.0f / 32);
    EXPECT_FLOAT_EQ(u0, 1.0f - 0.5f / 64);
    EXPECT_FLOAT_EQ(u1, 0.5f / 64);
    EXPECT_FLOAT_EQ(v0, 1.0f - 0.5f / 32);
    EXPECT_FLOAT_EQ(v1, 0.5f / 32);
}

TEST(MirqGraphicMath, StripCoordinates)
{
    // v steps once per pair of points.
    EXPECT_FLOAT_EQ(MirqStripV(0, 4, 0), 0.0f);
    EXPECT_FLOAT_EQ(MirqStripV(0, 4, 1), 0.0f);
    EXPECT_FLOAT_EQ(MirqStripV(0, 4, 2), 0.25f);
    EXPECT_FLOAT_EQ(MirqStripV(2, 4, 5), 1.0f);
    // A closed strip of 8 points runs u from u0 to u1 over its four pairs (the repeated
    // first pair takes u1 itself).
    const float expected[8] = { 0.0f, 0.0f, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f };
    for (int j = 0; j < 8; ++j) {
        EXPECT_FLOAT_EQ(MirqClosedStripU(0.0f, 1.0f, j, 8), expected[j]) << j;
    }
}

TEST(MirqGraphicMath, GlyphCells)
{
    struct Case {
        char c;
        bool valid;
        float u0, v0;
    };
    const Case cases[] = {
        { ' ', true, 0.0f, 0.0f },
        { '/', true, 15 * 0.0625f, 0.0f },
        { '0', true, 0.0f, 0.125f },
        { 'A', true, 0.0625f, 0.25f },
        { '~', true, 14 * 0.0625f, 5 * 0.125f },
        { 127, false, 0, 0 },
        { '\x1f', false, 0, 0 },
        { '\x82', false, 0, 0 },  // a Shift-JIS lead byte
    };
    for (const Case& k : cases) {
        float u0 = -1, v0 = -1, u1 = -1, v1 = -1;
        EXPECT_EQ(MirqGlyphCell(k.c, &u0, &v0, &u1, &v1), k.valid) << static_cast<int>(k.c);
        if (k.valid) {
            EXPECT_FLOAT_EQ(u0, k.u0);
            EXPECT_FLOAT_EQ(v0, k.v0);
            EXPECT_FLOAT_EQ(u1, k.u0 + 0.0625f);
            EXPECT_FLOAT_EQ(v1, k.v0 + 0.125f);
        }
    }
}

namespace {

std::string Describe(const std::vector<MirqGlyphPlace>& glyphs)
{
    std::string s;
    for (const MirqGlyphPlace& g : glyphs) {
        s += g.c;
        s += "@" + std::to_string(static_cast<int>(g.x)) + "," + std::to_string(static_cast<int>(g.y)) + " ";
    }
    return s;
}

} // namespace

TEST(MirqGraphicMath, TextLayoutAlignsTheBlockByItsWidestLine)
{
    struct Case {
        const char* text;
        uint8_t align;
        const char* expected;
    };
    const Case cases[] = {
        { "AB", 0, "A@100,50 B@110,50 " },
        { "AB", 1, "A@80,50 B@90,50 " },
        { "AB", 2, "A@90,50 B@100,50 " },
        // Two lines of 2 and 4 characters: both start where the widest one does.
        { "ab\ncdef", 1, "a@60,50 b@70,50 c@60,66 d@70,66 e@80,66 f@90,66 " },
        { "ab\ncdef", 2, "a@80,50 b@90,50 c@80,66 d@90,66 e@100,66 f@110,66 " },
        // Another alignment: the pen keeps its x across the line feed.
        { "a\nb", 7, "a@100,50 b@110,66 " },
        // Characters that are never drawn still take their advance.
        { "a\x01\x82z", 0, "a@100,50 \x01@110,50 \x82@120,50 z@130,50 " },
        { "", 1, "" },
    };
    for (const Case& k : cases) {
        std::vector<MirqGlyphPlace> glyphs;
        MirqLayoutText(&glyphs, k.text, 100.0f, 50.0f, 10.0f, 16.0f, 800.0f, k.align);
        EXPECT_EQ(Describe(glyphs), k.expected) << k.text << " align " << static_cast<int>(k.align);
    }
}

TEST(MirqGraphicMath, TextWrapsNearTheRightEdge)
{
    // Width 100, advance 20: a pen at 90 or more goes to the next line.
    std::vector<MirqGlyphPlace> glyphs;
    MirqLayoutText(&glyphs, "abcdef", 0.0f, 0.0f, 20.0f, 10.0f, 100.0f, 0);
    EXPECT_EQ(Describe(glyphs), "a@0,0 b@20,0 c@40,0 d@60,0 e@80,0 f@0,10 ");
    // The measuring pass counts from 0 and wraps the same way.
    EXPECT_FLOAT_EQ(MirqTextWidest("abcdef", 20.0f, 100.0f), 80.0f);
    // The drawing pass wraps on absolute positions: starting at 50 it wraps sooner.
    MirqLayoutText(&glyphs, "abc", 50.0f, 0.0f, 20.0f, 10.0f, 100.0f, 0);
    EXPECT_EQ(Describe(glyphs), "a@50,0 b@70,0 c@50,10 ");
}

TEST(MirqGraphicMath, TextWithoutWrapWidthNeverWraps)
{
    std::vector<MirqGlyphPlace> glyphs;
    MirqLayoutText(&glyphs, "abcdefghij", 0.0f, 0.0f, 500.0f, 10.0f, 0.0f, 0);
    ASSERT_EQ(glyphs.size(), 10u);
    EXPECT_FLOAT_EQ(glyphs[9].x, 4500.0f);
    EXPECT_FLOAT_EQ(glyphs[9].y, 0.0f);
    EXPECT_FLOAT_EQ(MirqTextWidest("abc\nd", 10.0f, 0.0f), 30.0f);
}

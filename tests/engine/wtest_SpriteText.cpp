// Bitmap-font text, strips and outlines as they land on the render target.
#include "GraphicTestSupport.h"

using namespace zvgfx;

namespace {

// The font picture's cell (column, row) is coloured (16 column, 32 row, 255); a glyph
// is one 16 × 16 cell.
uint32_t Cell(char c)
{
    int i = c - 32;
    return (uint32_t(i % 16 * 16) << 16) | (uint32_t(i / 16 * 32) << 8) | 0xFF;
}

class MirqSpriteText : public SpriteTest {
protected:
    void SetUp() override { OpenSprite(256, 64, { "font.png", "solid.png" }); }
};

} // namespace

TEST_F(MirqSpriteText, OneLineInEachAlignment)
{
    struct Case {
        uint8_t align;
        int first;  // centre of the first glyph
    };
    const Case cases[] = { { 0, 300 }, { 1, 260 }, { 2, 280 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        int result = 0;
        Picture32 p = Frame([&] {
            result = m_sprite->DrawString(0, 300, 100, 1, 1, 0, "AB", 0xFFFFFFFF, 1, 255, 20, c.align);
        });
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(ColorNear(p.At(c.first, 100), Cell('A')));
        EXPECT_TRUE(ColorNear(p.At(c.first + 20, 100), Cell('B')));
        // 16-pixel glyphs 20 apart leave a gap; nothing before the first or after the last.
        EXPECT_TRUE(ColorNear(p.At(c.first + 10, 100), 0));
        EXPECT_TRUE(ColorNear(p.At(c.first - 10, 100), 0));
        EXPECT_TRUE(ColorNear(p.At(c.first + 30, 100), 0));
    }
}

TEST_F(MirqSpriteText, SeveralLinesAlignAsABlockByTheWidestLine)
{
    // Right-aligned at 300, advance 20: the widest line reaches 80, so both lines start
    // at 220; line height is the cell height, 16.
    Picture32 p = Frame([&] { m_sprite->DrawString(0, 300, 100, 1, 1, 0, "AB\nCDEF", 0xFFFFFFFF, 1, 255, 20, 1); });
    EXPECT_TRUE(ColorNear(p.At(220, 100), Cell('A')));
    EXPECT_TRUE(ColorNear(p.At(240, 100), Cell('B')));
    EXPECT_TRUE(ColorNear(p.At(260, 100), 0));  // the short line is not right-aligned alone
    EXPECT_TRUE(ColorNear(p.At(220, 116), Cell('C')));
    EXPECT_TRUE(ColorNear(p.At(280, 116), Cell('F')));

    // Advance 0 means 22; a space draws cell 0; scale doubles the glyph, not the advance.
    p = Frame([&] { m_sprite->DrawString(0, 100, 300, 2, 2, 0, " ~", 0xFFFFFFFF, 1, 255, 0, 0); });
    EXPECT_TRUE(ColorNear(p.At(100, 300), Cell(' ')));
    EXPECT_TRUE(ColorNear(p.At(122, 300), Cell('~')));
    EXPECT_TRUE(ColorNear(p.At(100, 285), Cell(' ')));  // 32 pixels high
}

TEST_F(MirqSpriteText, StripAndOutline)
{
    // Points in pairs across the strip: a 100 × 40 band.
    const float strip[8] = { 100, 300, 100, 340, 200, 300, 200, 340 };
    const float square[8] = { 400.5f, 300.5f, 500.5f, 300.5f, 500.5f, 400.5f, 400.5f, 400.5f };
    int stripResult = 0, outlineResult = 0;
    Picture32 p = Frame([&] {
        stripResult = m_sprite->DrawStrip(1, 4, strip, 0, 1, 0, 255, 0xFF00FF00);
        outlineResult = m_sprite->DrawLineStrip(4, square, 0xFFFF0000, 1, 255);
    });
    EXPECT_EQ(stripResult, 1);
    EXPECT_EQ(outlineResult, 1);
    EXPECT_TRUE(ColorNear(p.At(150, 320), 0x00FF00));
    EXPECT_TRUE(ColorNear(p.At(101, 301), 0x00FF00));
    EXPECT_TRUE(ColorNear(p.At(150, 345), 0));
    EXPECT_TRUE(ColorNear(p.At(210, 320), 0));
    // The outline closes on its first point: all four sides, nothing inside.
    int lit = 0;
    for (int y = 299; y <= 302; ++y) {
        lit += p.At(450, y) == 0xFF0000;
    }
    EXPECT_GE(lit, 1) << "top";
    lit = 0;
    for (int x = 399; x <= 402; ++x) {
        lit += p.At(x, 350) == 0xFF0000;
    }
    EXPECT_GE(lit, 1) << "left, the closing side";
    EXPECT_TRUE(ColorNear(p.At(450, 350), 0));
}

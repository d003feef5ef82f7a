// Quads as they land on the render target, read back pixel by pixel.
#include "GraphicTestSupport.h"

using namespace zvgfx;

namespace {

const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kBlack = 0;

class MirqSpriteDraw : public SpriteTest {
protected:
    void SetUp() override { OpenSprite(64, 0, { "solid.png", "quad.png" }); }
};

struct Probe {
    int x, y;
    uint32_t color;
};

template <size_t N>
void ExpectProbes(const Picture32& p, const Probe (&probes)[N], int tolerance = 3)
{
    ASSERT_EQ(p.width, kWidth);
    for (const Probe& q : probes) {
        EXPECT_TRUE(ColorNear(p.At(q.x, q.y), q.color, tolerance)) << "at " << q.x << "," << q.y;
    }
}

} // namespace

TEST_F(MirqSpriteDraw, OpaqueQuadCoversExactlyItsScaledSize)
{
    int result = 0;
    Picture32 p = Frame(0xFF000000, [&] { result = m_sprite->Draw(0, 400, 300, 2, 2, 0, 0, 255, 0xFFFFFFFF); });
    EXPECT_EQ(result, 1);
    // 100 × 50 at scale 2: x 300 to 500, y 250 to 350.
    const Probe probes[] = {
        { 300, 250, 0xFFFFFF }, { 499, 349, 0xFFFFFF }, { 400, 300, 0xFFFFFF },
        { 299, 300, kBlack },   { 500, 300, kBlack },   { 400, 249, kBlack }, { 400, 350, kBlack },
    };
    ExpectProbes(p, probes, 0);
    // The vertex colour tints it.
    p = Frame(0xFF000000, [&] { m_sprite->Draw(0, 400, 300, 1, 1, 0, 0, 255, 0xFF804020); });
    EXPECT_TRUE(ColorNear(p.At(400, 300), 0x804020));
}

TEST_F(MirqSpriteDraw, AnchoredSubRectangles)
{
    // The blue quarter (u, v 0.5 to 1) of the 64 × 64 picture, at scale 2: 64 × 64 on screen.
    Picture32 p = Frame(0xFF000000, [&] {
        EXPECT_EQ(m_sprite->DrawRect(1, 200, 100, 0.5f, 0.5f, 1, 1, 2, 2, 0, 0, 255, 0xFFFFFFFF, 1 | 2), 1);
        EXPECT_EQ(m_sprite->DrawRect(1, 600, 500, 0, 0, 0.5f, 0.5f, 2, 2, 0, 0, 255, 0xFFFFFFFF, 4 | 8), 1);
        EXPECT_EQ(m_sprite->DrawRect(1, 400, 300, 0.5f, 0, 1, 0.5f, 1, 1, 0, 0, 255, 0xFFFFFFFF, 0), 1);
    });
    const Probe probes[] = {
        // Top-left corner at (200, 100).
        { 202, 102, kBlue }, { 261, 161, kBlue }, { 198, 130, kBlack }, { 230, 98, kBlack }, { 266, 130, kBlack },
        // Bottom-right corner at (600, 500): the red quarter.
        { 538, 438, kRed }, { 597, 497, kRed }, { 602, 470, kBlack }, { 570, 502, kBlack }, { 534, 470, kBlack },
        // Centred: the green quarter, 32 × 32 around (400, 300).
        { 386, 286, kGreen }, { 413, 313, kGreen }, { 381, 300, kBlack }, { 419, 300, kBlack },
    };
    ExpectProbes(p, probes);
}

TEST_F(MirqSpriteDraw, PositiveAngleTurnsClockwise)
{
    Picture32 p = Frame(0xFF000000, [&] { m_sprite->Draw(1, 400, 300, 2, 2, 90, 0, 255, 0xFFFFFFFF); });
    // A quarter turn clockwise: red top-left goes to the top-right, and so on round.
    const Probe probes[] = {
        { 432, 268, kRed }, { 432, 332, kGreen }, { 368, 332, kBlue }, { 368, 268, kYellow },
        { 400, 230, kBlack }, { 470, 300, kBlack },
    };
    ExpectProbes(p, probes);
}

TEST_F(MirqSpriteDraw, FreeQuadsAndScreenRectangles)
{
    Picture32 p = Frame(0xFF000000, [&] {
        EXPECT_EQ(m_sprite->DrawRectUV(1, 100, 100, 200, 150, 0, 0.5f, 0.5f, 1, 0, 255, 0xFFFFFFFF), 1);
        // A diamond: the first corner gets (u0, v0).
        EXPECT_EQ(m_sprite->DrawQuadUV(1, 500, 100, 600, 200, 500, 300, 400, 200, 0.5f, 0, 1, 0.5f, 0, 255,
                                       0xFFFFFFFF),
                  1);
    });
    const Probe probes[] = {
        { 102, 102, kYellow }, { 197, 147, kYellow }, { 98, 120, kBlack }, { 202, 120, kBlack },
        { 500, 200, kGreen },  { 500, 110, kGreen },  { 420, 120, kBlack },
    };
    ExpectProbes(p, probes);
}

TEST_F(MirqSpriteDraw, BlendingOverAKnownBackground)
{
    struct Case {
        uint8_t blend;
        uint32_t alpha;
        D3DCOLOR color;
        uint32_t expected;  // over 0x202020
    };
    const Case cases[] = {
        { 0, 255, 0x00808080, 0x808080 },  // opaque: the vertex alpha does not matter
        { 1, 255, 0x80FFFFFF, 0x8F8F8F },  // alpha: half of white over the background
        { 2, 255, 0xFF404040, 0x606060 },  // additive
        { 3, 255, 0xFF101010, 0x101010 },  // reverse subtract
        { 4, 0x80, 0xFF404040, 0x404040 }, // additive with a constant alpha
        { 7, 0x40, 0xFFFFFFFF, 0x585858 }, // alpha with a constant alpha
    };
    for (const Case& c : cases) {
        Picture32 p = Frame(0xFF202020, [&] { m_sprite->Draw(0, 400, 300, 1, 1, 0, c.blend, c.alpha, c.color); });
        EXPECT_TRUE(ColorNear(p.At(400, 300), c.expected, 4)) << "preset " << int(c.blend);
        EXPECT_TRUE(ColorNear(p.At(600, 300), 0x202020, 0));
    }
}

TEST_F(MirqSpriteDraw, AlphaZeroDrawsNothing)
{
    int result = -1;
    Picture32 p = Frame(0xFF202020, [&] { result = m_sprite->Draw(0, 400, 300, 4, 4, 0, 0, 0, 0xFFFFFFFF); });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ColorNear(p.At(400, 300), 0x202020, 0));
    EXPECT_EQ(m_sprite->GetQuadCount(), 0);
}

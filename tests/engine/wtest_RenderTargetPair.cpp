// The render-target pair: swapping, the feedback draw and the composite with a fade colour.
#include "GraphicTestSupport.h"

#include "MirqRenderTargetPair.h"

using namespace zvgfx;

namespace {

// Each test gets a fresh pair built on a sprite of its own, a scene target matching the back
// buffer's format and multisampling, and the path of the test log.
class MirqRenderTargetPairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_graphic = SharedDevice().graphic;
        ASSERT_NE(m_graphic->GetDevice(), nullptr);
        m_device = m_graphic->GetDevice();
        m_sprite = new CMirqSprite(&SharedDevice().window, m_graphic);
        m_sprite->InitTextre(1);
        m_sprite->InitVertexSprite(16);
        m_pair = new CMirqRenderTargetPair(m_graphic, m_sprite);
        // The application's own screen-sized surface that the scene is drawn into.
        const D3DPRESENT_PARAMETERS* p = m_graphic->GetPresentParameters();
        // Multisampled to match the presentation parameters and not lockable (FALSE); tests read
        // it back with ReadSurface.
        ASSERT_EQ(m_device->CreateRenderTarget(kWidth, kHeight, m_graphic->GetBackBufferFormat(), p->MultiSampleType,
                                               p->MultiSampleQuality, FALSE, &m_scene, nullptr),
                  D3D_OK);
        m_log = OpenTestLog();
    }

    void TearDown() override
    {
        // Target 0 is reset through the graphic object before m_scene is released, and the pair is
        // deleted before the sprite it was built with.
        m_graphic->SetRenderTarget(0, nullptr);
        MirqReleaseInterface(m_scene);
        delete m_pair;
        delete m_sprite;
    }

    // The scene's picture: red left of x 150, blue from 650, white between, with
    // two-pixel green columns on the inside of both edges.
    void DrawScene()
    {
        m_graphic->SetRenderTarget(0, m_scene);
        m_graphic->RenderClear(0xFFFFFFFF, 1.0f, 0);
        // A D3DRECT is x1, y1, x2, y2 with the right and bottom edges excluded, so edge1 covers
        // columns 150 and 151 and edge2 covers columns 648 and 649.
        const D3DRECT left = { 0, 0, 150, 600 }, right = { 650, 0, 800, 600 };
        const D3DRECT edge1 = { 150, 0, 152, 600 }, edge2 = { 648, 0, 650, 600 };
        m_device->Clear(1, &left, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
        m_device->Clear(1, &right, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        m_device->Clear(1, &edge1, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
        m_device->Clear(1, &edge2, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    }

    CMirqGraphic* m_graphic = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    CMirqSprite* m_sprite = nullptr;
    CMirqRenderTargetPair* m_pair = nullptr;
    IDirect3DSurface9* m_scene = nullptr;
    std::string m_log;
};

} // namespace

TEST_F(MirqRenderTargetPairTest, CreateMakesTwoTargetsAndSwapBindsTheFirst)
{
    m_pair->Create(kWidth, kHeight);
    // Create logs one line per target, both with the same code.
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00020107) + Line(0x00020107));
    EXPECT_EQ(m_pair->GetWidth(), 800.0f);
    EXPECT_EQ(m_pair->GetHeight(), 600.0f);
    IDirect3DSurface9* first = m_pair->GetFirstSurface();
    IDirect3DSurface9* second = m_pair->GetSecondSurface();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    m_pair->Swap();
    // Swap exchanges the two surfaces and then binds the new first surface, which was the old
    // second, as target 0.
    EXPECT_EQ(m_pair->GetFirstSurface(), second);
    EXPECT_EQ(m_pair->GetSecondSurface(), first);
    IDirect3DSurface9* bound = nullptr;
    m_device->GetRenderTarget(0, &bound);
    EXPECT_EQ(bound, second);
    // GetRenderTarget added a reference, which is given back here.
    bound->Release();
    m_pair->Release();
    // After Release the pair holds no textures or surfaces.
    EXPECT_EQ(m_pair->GetFirstTexture(), nullptr);
    EXPECT_EQ(m_pair->GetSecondSurface(), nullptr);
}

TEST_F(MirqRenderTargetPairTest, PlayFieldStripLandsOnScreenWithTheFadeColour)
{
    m_pair->Create(kWidth, kHeight);
    m_graphic->RenderBegin();
    m_pair->Swap();
    DrawScene();
    // The strip from x 150 to 650 of m_scene is 500 wide. Centred at 349.5 it spans 99.5 to 599.5
    // and covers pixels 100 to 599, so the green columns land at 100, 101 and 598, 599. The
    // half-pixel centre puts texel edges on pixel edges.
    m_pair->PresentRect(349.5f, 299.5f, 150, 0, 650, 600, m_scene, 0xFF80FF40);
    m_graphic->RenderEnd();
    Picture32 p = ReadTarget(m_device);  // the back buffer is bound again
    ASSERT_EQ(p.width, kWidth);
    // The fade colour multiplies the picture: white becomes 0x80FF40 itself, while green stays
    // 0x00FF00 because the fade's green channel is 0xFF.
    const uint32_t faded = 0x80FF40, green = 0x00FF00;
    for (int y : { 0, 300, 599 }) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(ColorNear(p.At(99, y), 0, 0));
        EXPECT_TRUE(ColorNear(p.At(100, y), green, 1));
        EXPECT_TRUE(ColorNear(p.At(101, y), green, 1));
        EXPECT_TRUE(ColorNear(p.At(102, y), faded, 1));
        EXPECT_TRUE(ColorNear(p.At(597, y), faded, 1));
        EXPECT_TRUE(ColorNear(p.At(598, y), green, 1));
        EXPECT_TRUE(ColorNear(p.At(599, y), green, 1));
        // Nothing is drawn outside the strip, so the cleared black stays.
        EXPECT_TRUE(ColorNear(p.At(600, y), 0, 0));
        EXPECT_TRUE(ColorNear(p.At(799, y), 0, 0));
    }
    // Stage 0 is back at texture times vertex colour.
    EXPECT_EQ(StageState(m_device, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(StageState(m_device, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
}

TEST_F(MirqRenderTargetPairTest, WholeScreenCompositeAndTheFeedbackDraw)
{
    m_pair->Create(kWidth, kHeight);
    struct Case {
        D3DCOLOR fade;
        uint32_t white;  // what the scene's white becomes
    };
    // Multiplied by white, black and grey, the scene's white becomes the fade colour, red becomes
    // the fade's red channel and blue becomes its blue channel, so the grey fade gives 0x800000
    // and 0x000080 at the corners.
    for (const Case& c : { Case{ 0xFFFFFFFF, 0xFFFFFF }, Case{ 0xFF000000, 0 }, Case{ 0xFF808080, 0x808080 } }) {
        m_graphic->RenderBegin();
        m_pair->Swap();
        DrawScene();
        // Centred at 399.5, 299.5, the whole 800 by 600 picture covers the screen pixel for pixel.
        m_pair->Present(399.5f, 299.5f, m_scene, c.fade);
        m_graphic->RenderEnd();
        Picture32 p = ReadTarget(m_device);
        EXPECT_TRUE(ColorNear(p.At(400, 300), c.white, 1)) << std::hex << c.fade;
        EXPECT_TRUE(ColorNear(p.At(0, 0), c.fade == 0xFFFFFFFF ? 0xFF0000 : c.white & 0xFF0000, 1));
        EXPECT_TRUE(ColorNear(p.At(799, 599), c.white & 0x0000FF, 1));
    }

    // Next frame: after Swap the picture the last Present copied (not its faded
    // composite) is the second texture; Draw lays it over a black picture with the given
    // constant alpha.
    m_graphic->RenderBegin();
    m_pair->Swap();
    m_graphic->SetRenderTarget(0, m_scene);
    m_graphic->RenderClear(0xFF000000, 1.0f, 0);
    // The second texture holds the scene as the last Present copied it, unfaded, so white and red
    // come back at full strength with alpha 255.
    m_pair->Draw(399.5f, 299.5f, 1.0f, 255);
    m_graphic->RenderEnd();
    Picture32 p = ReadSurface(m_device, m_scene);
    EXPECT_TRUE(ColorNear(p.At(400, 300), 0xFFFFFF, 1));
    EXPECT_TRUE(ColorNear(p.At(10, 300), 0xFF0000, 1));

    m_graphic->RenderBegin();
    m_graphic->SetRenderTarget(0, m_scene);
    m_graphic->RenderClear(0xFF000000, 1.0f, 0);
    // There is no Swap this time, so the same picture is drawn again; alpha 128 over black gives
    // 128/255 of white, about 0x808080.
    m_pair->Draw(399.5f, 299.5f, 1.0f, 128);
    m_graphic->RenderEnd();
    p = ReadSurface(m_device, m_scene);
    EXPECT_TRUE(ColorNear(p.At(400, 300), 0x808080, 2));
}

// Device creation and the calls made without a device.
#include "GraphicTestSupport.h"

#include <cstring>

using namespace zvgfx;

TEST(MirqGraphicInit, FrameCallsWithoutDeviceLogAndReturnTheCode)
{
    std::string log = OpenTestLog();
    // No window is given, so the object never has a device, and each call below takes its
    // no-device path.
    CMirqGraphic graphic(nullptr);
    // Each frame call returns the same code it logs, and logs it once, in call order, with its own
    // context name.
    EXPECT_EQ(graphic.RenderBegin(), 0x00020008);
    EXPECT_EQ(graphic.RenderClear(0xFF000000, 1.0f, 0), 0x00020008);
    EXPECT_EQ(graphic.RenderEnd(), 0x00020008);
    EXPECT_EQ(graphic.RenderPresent(), 0x00020008);
    std::string expected;
    for (const char* context : { "CMirqGraphic::RenderBegin()", "CMirqGraphic::RenderClear()",
                                 "CMirqGraphic::RenderEnd()", "CMirqGraphic::RenderPresent()" }) {
        // The expected lines are built with the logging layer's own formatter, so the test does
        // not depend on its wording.
        expected += MirqLogFormatCode(0x00020008, context, nullptr) + "\n";
    }
    EXPECT_EQ(zvtest::ReadFile(log, false), expected);

    // The other operations answer without logging.
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* surface = nullptr;
    // Target calls return a different code and log nothing, GetScreenShot returns 0 without
    // writing a file, and SetProjection returns a failed HRESULT.
    EXPECT_EQ(graphic.SetRenderTarget(0, nullptr), 0x00020007);
    EXPECT_EQ(graphic.CreateRenderTarget(&texture, &surface, 8, 8), 0x00020007);
    EXPECT_EQ(graphic.GetScreenShot("shot.bmp", 1), 0);
    EXPECT_TRUE(FAILED(graphic.SetProjection(D3DX_PI / 4, 800.0f / 600.0f, 1.0f, 1000.0f)));
    EXPECT_EQ(zvtest::ReadFile(log, false), expected);
    EXPECT_FALSE(zvtest::FileExists("shot.bmp"));
    EXPECT_EQ(graphic.GetHalfTexel(), 0);
}

TEST(MirqGraphicInit, FsaaLevels)
{
    struct Case {
        int samples;
        D3DMULTISAMPLE_TYPE type;
        D3DSWAPEFFECT swap;
        const char* logged;  // null: no line
    };
    const Case cases[] = {
        { 0, D3DMULTISAMPLE_NONE, D3DSWAPEFFECT_COPY, "MSAA none" },
        { 1, D3DMULTISAMPLE_NONE, D3DSWAPEFFECT_DISCARD, nullptr },
        { 2, D3DMULTISAMPLE_2_SAMPLES, D3DSWAPEFFECT_DISCARD, "MSAAx2" },
        { 3, D3DMULTISAMPLE_3_SAMPLES, D3DSWAPEFFECT_DISCARD, "MSAAx3" },
        { 4, D3DMULTISAMPLE_4_SAMPLES, D3DSWAPEFFECT_DISCARD, "MSAAx4" },
        { 8, D3DMULTISAMPLE_NONE, D3DSWAPEFFECT_DISCARD, nullptr },
    };
    std::string log = OpenTestLog();
    // SetFSAA fills the parameters passed to it, so it runs without a device.
    CMirqGraphic graphic(nullptr);
    std::string expected;
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS params;
        std::memset(&params, 0, sizeof(params));
        // 7 is a marker: with 0 samples the quality is left alone, and for every other count it is
        // set to 0.
        params.MultiSampleQuality = 7;
        // Counts 1 and 8 give no multisampling, the discard swap and no log line, while 0 gives
        // the copy swap.
        graphic.SetFSAA(&params, c.samples);
        EXPECT_EQ(params.MultiSampleType, c.type) << c.samples;
        EXPECT_EQ(params.SwapEffect, c.swap) << c.samples;
        EXPECT_EQ(params.MultiSampleQuality, c.samples == 0 ? 7u : 0u) << c.samples;
        if (c.logged) {
            expected += Line(0x00020110, c.logged);
        }
    }
    EXPECT_EQ(zvtest::ReadFile(log, false), expected);
}

TEST(MirqGraphicInit, WindowedDeviceOnTheFirstPathAndItsStartStates)
{
    std::string log = OpenTestLog();
    Device& d = SharedDevice();
    ASSERT_NE(d.graphic->GetDevice(), nullptr);
    // Under Wine the HAL device with hardware vertex processing is made at once.
    std::string expected = Line(0x00020110, "MSAA none") + Line(0x00020110, "MSAA none") + Line(0x00020101) +
                           Line(0x00020102) + Line(0x00020104);
    EXPECT_EQ(zvtest::ReadFile(log, false), expected);

    IDirect3DDevice9* device = d.graphic->GetDevice();
    EXPECT_EQ(RenderState(device, D3DRS_DITHERENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(RenderState(device, D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(RenderState(device, D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(RenderState(device, D3DRS_NORMALIZENORMALS), static_cast<DWORD>(TRUE));
    DWORD filter = 0;
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));
    device->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));

    // Windowed: the desktop's format, whatever was asked; 800 × 600, copy swap effect.
    D3DDISPLAYMODE mode;
    d.graphic->GetD3D()->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    const D3DPRESENT_PARAMETERS* p = d.graphic->GetPresentParameters();
    EXPECT_TRUE(p->Windowed);
    EXPECT_EQ(p->BackBufferFormat, mode.Format);
    EXPECT_EQ(d.graphic->GetBackBufferFormat(), mode.Format);
    EXPECT_EQ(p->BackBufferWidth, 800u);
    EXPECT_EQ(p->BackBufferHeight, 600u);
    EXPECT_EQ(p->SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(p->AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p->hDeviceWindow, d.window.GetWindow());
    EXPECT_EQ(d.graphic->GetWindowHandle(), d.window.GetWindow());

    // The back buffer is render target 0, bound again by a null surface.
    IDirect3DSurface9* target = nullptr;
    device->GetRenderTarget(0, &target);
    EXPECT_EQ(target, d.graphic->GetBackBuffer());
    target->Release();

    // A successful frame logs nothing, so the log stays exactly as it was after creation.
    EXPECT_EQ(d.graphic->RenderBegin(), 1);
    EXPECT_EQ(d.graphic->RenderClear(0xFF000000, 1.0f, 0), 1);
    EXPECT_EQ(d.graphic->RenderEnd(), 1);
    EXPECT_EQ(d.graphic->RenderPresent(), 1);
    EXPECT_EQ(zvtest::ReadFile(log, false), expected);
}

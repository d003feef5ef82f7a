// The frame pipeline on a real device: fades, flashes, blur, the stage composite,
// the order of the passes and the frame-rate text.
#include "VRKT.h"

#include "MirqFrameTimer.h"
#include "MirqGraphic.h"
#include "MirqSprite.h"
#include "VRKTSceneBase.h"
#include "engine/GraphicTestSupport.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <string>

namespace {

class CColorScene : public CVRKTSceneBase {
public:
    CColorScene(CVRKT* app, std::string* trace) : CVRKTSceneBase(app, 0), m_trace(trace) {}
    int RenderBefore() override
    {
        *m_trace += "B";
        m_app->GetGraphic()->RenderClear(color, 1.0f, 0);
        return 0;
    }
    int Render() override { *m_trace += "R"; return 7; }
    int RenderAfter() override { *m_trace += "A"; return 0; }
    int PostProcess() override { *m_trace += "P"; return 0; }
    int RenderLayout() override { *m_trace += "L"; return 0; }

    D3DCOLOR color = 0xFFFFFFFF;

private:
    std::string* m_trace;
};

class CFrameApp : public CVRKT {
public:
    CVRKTSceneBase* CreateScene(int32_t) override
    {
        scene = new CColorScene(this, &trace);
        return scene;
    }
    CColorScene* scene = nullptr;
    std::string trace;
};

// One application on one window and device for the whole test process.
CFrameApp* g_app;

class AppRelease : public ::testing::Environment {
public:
    void TearDown() override
    {
        g_app->Release();
        DestroyWindow(g_app->GetWindow());
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
        VRKTDeleteLock();
    }
};

CFrameApp& App()
{
    if (!g_app) {
        VRKTInitLock();
        std::string dir = zvtest::FreshDir();
        std::filesystem::current_path(dir);
        g_app = new CFrameApp;
        g_app->SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        g_app->CreateMainWindow("VRKTFrameTest", "frame test", 800, 600, 101);
        ShowWindow(g_app->GetWindow(), SW_SHOWNORMAL);
        EXPECT_TRUE(g_app->Init(false));
        g_app->GetSprite()->ReadGraphicEx(34, zvgfx::Picture("solid.png").c_str());
        ::testing::AddGlobalTestEnvironment(new AppRelease);
    }
    return *g_app;
}

// Runs the passes of one frame and reads the back buffer before it is presented.
zvgfx::Picture32 DrawFrame(CFrameApp& app)
{
    app.BeginRender();
    app.RenderBeforePass();
    app.RenderPass();
    app.RenderAfterPass();
    app.PostProcessPass();
    app.RenderLayoutPass();
    zvgfx::Picture32 picture = zvgfx::ReadSurface(app.GetGraphic()->GetDevice(), app.GetGraphic()->GetBackBuffer());
    app.EndRender();
    return picture;
}

uint32_t Rgb(int y, int x)
{
    return (static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) << 8) | static_cast<uint32_t>(y);
}

// A fresh scene at full brightness with no effect running.
CFrameApp& Settled(int id = 0)
{
    CFrameApp& app = App();
    app.SetNextScene(id);
    app.Update();
    for (int i = 0; i < 130; ++i) {
        app.Update();
    }
    app.trace.clear();
    // The same id keeps the scene, and with it the colour an earlier test chose.
    app.scene->color = 0xFFFFFFFF;
    return app;
}

} // namespace

TEST(VRKTFrame, FadeInAfterASwitchStartsBlackAndGreenLeadsIt)
{
    CFrameApp& app = App();
    app.SetNextScene(1);
    app.Update();
    EXPECT_TRUE(zvgfx::ColorNear(DrawFrame(app).At(400, 300), Rgb(0, 0)));
    for (int i = 0; i < 30; ++i) {
        app.Update();
    }
    EXPECT_TRUE(zvgfx::ColorNear(DrawFrame(app).At(400, 300), Rgb(30 * 255 / 120, 255)));
    for (int i = 0; i < 90; ++i) {
        app.Update();
    }
    EXPECT_TRUE(zvgfx::ColorNear(DrawFrame(app).At(400, 300), Rgb(255, 255)));
}

TEST(VRKTFrame, FadeOutFallsToBlackWithGreenLast)
{
    CFrameApp& app = Settled();
    app.StartFadeOut(60);
    struct Step { int updates; uint32_t expected; };
    const Step steps[] = {
        { 1, Rgb(59 * 255 / 60, 255) },  // counter 59
        { 44, Rgb(15 * 255 / 60, 255) }, // counter 15: green still full
        { 5, Rgb(10 * 255 / 60, 40 * 255 / 60) },
        { 9, Rgb(1 * 255 / 60, 4 * 255 / 60) },
        { 1, Rgb(255, 255) },            // over: back to full brightness
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.updates; ++i) {
            app.Update();
        }
        EXPECT_TRUE(zvgfx::ColorNear(DrawFrame(app).At(400, 300), s.expected)) << app.GetFadeCounter();
    }
}

TEST(VRKTFrame, WhiteFlashRisesThenFallsBack)
{
    CFrameApp& app = Settled();
    app.scene->color = 0xFF000000;
    app.StartWhiteOut(8);
    app.StartWhiteIn(8);
    app.Update();  // white-out counter 7
    EXPECT_TRUE(zvgfx::ColorNear(DrawFrame(app).At(400, 300), Rgb(255 / 8, 4 * 255 / 8)));
    for (int i = 0; i < 7; ++i) {
        app.Update();  // white-out ends: the white-in starts at full white
    }
    EXPECT_TRUE(zvgfx::ColorNear(DrawFrame(app).At(400, 300), Rgb(255, 255)));
    app.Update();  // white-in counter 7
    EXPECT_TRUE(zvgfx::ColorNear(DrawFrame(app).At(400, 300), Rgb(7 * 255 / 8, 255)));
    for (int i = 0; i < 7; ++i) {
        app.Update();
    }
    EXPECT_TRUE(zvgfx::ColorNear(DrawFrame(app).At(400, 300), Rgb(0, 0)));
}

TEST(VRKTFrame, BlurLaysThePreviousCompositeOverForItsFrames)
{
    CFrameApp& app = Settled();
    app.scene->color = 0xFFFF0000;
    DrawFrame(app);
    app.scene->color = 0xFF0000FF;
    app.SetBlurState(3, 1.0f, 255);
    EXPECT_TRUE(zvgfx::ColorNear(DrawFrame(app).At(400, 300), 0xFF0000));  // last frame's red over the blue
    EXPECT_EQ(app.GetBlurFrames(), 2);
    DrawFrame(app);
    DrawFrame(app);
    EXPECT_EQ(app.GetBlurFrames(), 0);
    EXPECT_TRUE(zvgfx::ColorNear(DrawFrame(app).At(400, 300), 0x0000FF));  // blur off
}

TEST(VRKTFrame, StageCompositeShowsOnlyThePlayFieldStrip)
{
    CFrameApp& app = Settled(3);
    app.scene->color = 0xFF00FF00;
    zvgfx::Picture32 p = DrawFrame(app);
    EXPECT_TRUE(zvgfx::ColorNear(p.At(98, 300), 0x000000));
    EXPECT_TRUE(zvgfx::ColorNear(p.At(101, 300), 0x00FF00));
    EXPECT_TRUE(zvgfx::ColorNear(p.At(598, 300), 0x00FF00));
    EXPECT_TRUE(zvgfx::ColorNear(p.At(601, 300), 0x000000));
    EXPECT_TRUE(zvgfx::ColorNear(p.At(700, 10), 0x000000));
}

TEST(VRKTFrame, PassesRunInOrderAndDebugSwitchesSkipThem)
{
    CFrameApp& app = Settled();
    DrawFrame(app);
    EXPECT_EQ(app.trace, "BRAPL");
    app.trace.clear();
    app.GetSettings().Debug = 1;
    app.GetSettings().PassSwitch[0] = 1;  // B: no RenderPass
    app.GetSettings().PassSwitch[3] = 1;  // P: no RenderLayoutPass
    app.Render();
    EXPECT_EQ(app.trace, "BAP");
    app.GetSettings().PassSwitch[0] = 0;
    app.GetSettings().PassSwitch[3] = 0;
    app.GetSettings().PassSwitch[2] = 1;  // A: plain composite instead of the post-process pass
    app.trace.clear();
    app.Render();
    EXPECT_EQ(app.trace, "BRAL");
    app.GetSettings().PassSwitch[2] = 0;
    app.GetSettings().Debug = 2;          // only DEBUG 1 honours the switches
    app.GetSettings().PassSwitch[0] = 1;
    app.trace.clear();
    app.Render();
    EXPECT_EQ(app.trace, "BRAPL");
    app.GetSettings().PassSwitch[0] = 0;
    app.GetSettings().Debug = 0;
}

TEST(VRKTFrame, FrameRateTextOnlyOnDueFrames)
{
    CFrameApp& app = Settled();
    app.scene->color = 0xFF000000;
    auto lit = [](const zvgfx::Picture32& p) {
        int n = 0;
        for (int y = 582; y < 598; ++y) {
            for (int x = 0; x < 80; ++x) {
                n += p.At(x, y) != 0;
            }
        }
        return n;
    };
    // The flag stays as the last tick left it.
    CMirqFrameTimer* timer = app.GetFrameTimer();
    while (timer->Tick(), !timer->IsFrameDue()) {
    }
    EXPECT_GT(lit(DrawFrame(app)), 0);
    while (timer->Tick(), timer->IsFrameDue()) {
    }
    EXPECT_EQ(lit(DrawFrame(app)), 0);
}

// The frame pipeline on a real device: fades, flashes, blur, the stage composite,
// the order of the passes, the frame-rate text and the screenshots.
#include "SceneTestSupport.h"

#include "MirqFrameTimer.h"
#include "MirqGraphic.h"
#include "MirqLog.h"
#include "MirqSprite.h"
#include "VRKTSceneBase.h"
#include "engine/GraphicTestSupport.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

class CColorScene : public zvgame::CRecordingScene {
public:
    CColorScene(CVRKT* app, int32_t id, zvgame::Journal* journal, bool threaded, std::string* trace)
        : CRecordingScene(app, id, journal, threaded), m_trace(trace)
    {
    }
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

class CFrameApp : public zvgame::CTestApp {
public:
    CVRKTSceneBase* CreateScene(int32_t id) override
    {
        scene = new CColorScene(this, id, &journal, threadedScenes, &trace);
        return scene;
    }
    CColorScene* scene = nullptr;
    std::string trace;
    bool threadedScenes = false;
};

// One application on one window and device at a time, kept for the tests that follow.
CFrameApp* g_app;

void ReleaseApp()
{
    if (!g_app) {
        return;
    }
    g_app->Release();
    DestroyWindow(g_app->GetWindow());
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&msg);
    }
    UnregisterClassA("VRKTFrameTest", GetModuleHandleA(nullptr));
    delete g_app;
    g_app = nullptr;
    VRKTDeleteLock();
}

class AppRelease : public ::testing::Environment {
public:
    void TearDown() override { ReleaseApp(); }
};

// The application with the FSAA sample count asked for; another count makes a new one.
CFrameApp& App(int fsaa = 0)
{
    static bool environment = false;
    if (g_app && g_app->GetSettings().Fsaa != fsaa) {
        ReleaseApp();
    }
    if (!g_app) {
        VRKTInitLock();
        std::string dir = zvtest::FreshDir();
        std::filesystem::current_path(dir);
        g_app = new CFrameApp;
        g_app->GetSettings().Fsaa = fsaa;
        g_app->SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        g_app->CreateMainWindow("VRKTFrameTest", "frame test", 800, 600, 101);
        ShowWindow(g_app->GetWindow(), SW_SHOWNORMAL);
        EXPECT_TRUE(g_app->Init(false));
        g_app->GetSprite()->ReadGraphicEx(34, zvgfx::Picture("solid.png").c_str());
        if (!environment) {
            ::testing::AddGlobalTestEnvironment(new AppRelease);
            environment = true;
        }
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
CFrameApp& Settled(int id = 0, int fsaa = 0)
{
    CFrameApp& app = App(fsaa);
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

// The lines of the log that report a written screenshot.
int ScreenShotsLogged(const std::string& log)
{
    std::string text = zvtest::ReadFile(log, false);
    // The line with an empty name ends in "[]": what comes before its "]" starts every such line.
    const std::string line = MirqLogFormatCode(0x00020106, nullptr, "");
    const std::string start = line.substr(0, line.size() - 1);
    int n = 0;
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        ++n;
    }
    return n;
}

// The pixel at (x, y) of the one bitmap in ".\SShot".
uint32_t ScreenShotPixel(IDirect3DDevice9* device, int x, int y)
{
    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::directory_iterator("SShot")) {
        shots.push_back(entry.path());
    }
    if (shots.size() != 1) {
        ADD_FAILURE() << shots.size() << " screenshots";
        return 0;
    }
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(device->CreateOffscreenPlainSurface(800, 600, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface,
                                                   nullptr))) {
        ADD_FAILURE() << "no surface";
        return 0;
    }
    uint32_t pixel = 0;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, shots[0].string().c_str(), nullptr,
                                           D3DX_FILTER_NONE, 0, nullptr)) &&
        SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixel = reinterpret_cast<const uint32_t*>(static_cast<const char*>(locked.pBits) + y * locked.Pitch)[x];
        surface->UnlockRect();
    } else {
        ADD_FAILURE() << "cannot read " << shots[0].string();
    }
    surface->Release();
    return pixel & 0x00FFFFFF;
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

TEST(VRKTFrame, AKeyHeldWhenAThreadedLoadStartsTakesOneScreenShot)
{
    CFrameApp& app = Settled();
    std::filesystem::create_directory("SShot");
    std::string log = (std::filesystem::current_path() / "frame.log").string();
    MirqLogOpen(log.c_str(), 0);
    zvgame::CKeyInput* input = app.UseKeyInput();
    app.threadedScenes = true;
    zvgame::CRecordingScene::holdLoad = true;
    input->keys[DIK_P] = 0x80;
    app.SetNextScene(7);
    app.Update();  // P goes down as the load starts
    ASSERT_TRUE(app.IsLoading());
    app.Render();
    for (int i = 0; i < 3; ++i) {
        app.Update();
        app.Render();
    }
    zvgame::CRecordingScene::holdLoad = false;
    while (!app.IsLoadFinished()) {
        Sleep(1);
    }
    app.Render();
    EXPECT_FALSE(app.IsLoading());
    app.Update();  // still held: no new press
    app.Render();
    app.threadedScenes = false;
    input->keys[DIK_P] = 0;
    MirqLogOpen("", 0);
    EXPECT_EQ(ScreenShotsLogged(log), 1);
}

// With FSAA the swap effect is discard: the screenshot is the frame being presented, taken
// before Present, not the one presented before it.
TEST(VRKTFrame, ScreenShotHoldsTheFrameBeingPresentedWithFsaa)
{
    CFrameApp& app = Settled(0, 4);
    ASSERT_EQ(app.GetGraphic()->GetPresentParameters()->MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    std::filesystem::create_directory("SShot");
    zvgame::CKeyInput* input = app.UseKeyInput();
    app.scene->color = 0xFFFF0000;
    app.Update();
    app.Render();
    app.scene->color = 0xFF00FF00;
    input->keys[DIK_P] = 0x80;
    app.Update();
    app.Render();
    input->keys[DIK_P] = 0;
    app.Update();
    EXPECT_TRUE(zvgfx::ColorNear(ScreenShotPixel(app.GetGraphic()->GetDevice(), 400, 300), 0x00FF00));
}

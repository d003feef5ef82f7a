// shaderfps [FRAMES]: frames a second of the stage as the game draws it, with the settings
// of VRKT.ini in the current folder (bench/shaderfps.sh runs it with SHADER=0 and
// SHADER=1). The stage is entered from the test terminal's scene switch, the shot held;
// after a second of warm-up, FRAMES (1200) whole frames (update, the five render passes,
// present) are timed.
#include "MirqInf.h"
#include "MirqLog.h"
#include "VRKT.h"
#include "VRKTButtonBits.h"
#include "VRKTSceneBase.h"
#include "VRKTSettings.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

class CHeldShotApp : public CVRKT {
public:
    int ReadInput() override
    {
        m_previousButtons = m_buttons;
        m_buttons = VRKTButtonShot;
        return 1;
    }
};

void Frames(CVRKT* app, int n)
{
    for (int i = 0; i < n; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
        app->Update();
        app->Render();
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    int frames = __argc > 1 ? std::atoi(__argv[1]) : 1200;
    MirqLogOpen(".\\VRKT.log", 0);
    VRKTInitLock();
    CHeldShotApp* app = new CHeldShotApp;
    CMirqInf inf;
    inf.Load(".\\VRKT.ini");
    VRKTReadSettings(inf, app->GetSettings());
    app->SetInstance(instance, nullptr, nullptr, SW_SHOWNORMAL);
    app->CreateMainWindow("VRKTShaderFps", "shader fps", 800, 600, 101);
    ShowWindow(app->GetWindow(), SW_SHOWNORMAL);
    if (!app->Init(false)) {
        std::fprintf(stderr, "shaderfps: the application did not start\n");
        return 1;
    }
    // The same game each run.
    app->GetRandom()->SetSeed(1);
    app->SetNextScene(VRKTSceneStageRecord);
    do {
        Frames(app, 1);
    } while (app->IsLoading() || app->GetCurrentSceneId() != VRKTSceneStageRecord);
    Frames(app, 60);

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    Frames(app, frames);
    QueryPerformanceCounter(&end);
    double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    std::printf("%.1f\n", frames / seconds);

    app->Release();
    DestroyWindow(app->GetWindow());
    VRKTDeleteLock();
    MirqLogClose();
    return 0;
}

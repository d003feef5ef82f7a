// shaderfps [FRAMES]: frames a second of the stage as the game draws it, with the settings
// of VRKT.ini in the current folder (bench/shaderfps.sh runs it with SHADER=0 and
// SHADER=1). The stage is entered from the test terminal's scene switch, the shot held;
// after a second of warm-up, FRAMES (1200) whole frames (update, the five render passes,
// present) are timed.
#include "BenchApp.h"
#include "MirqLog.h"
#include "VRKTButtonBits.h"
#include "VRKTSceneBase.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    int frames = __argc > 1 ? std::atoi(__argv[1]) : 1200;
    BenchOpenLog();
    VRKTInitLock();
    CBenchApp* app = new CBenchApp;
    app->SetInstance(instance, nullptr, nullptr, SW_SHOWNORMAL);
    app->CreateMainWindow("VRKTShaderFps", "shader fps", 800, 600, 101);
    ShowWindow(app->GetWindow(), SW_SHOWNORMAL);
    if (!app->Init(false)) {
        std::fprintf(stderr, "shaderfps: the application did not start\n");
        return 1;
    }
    // The same game each run.
    app->GetRandom()->SetSeed(1);
    BenchEnter(app, VRKTSceneStageRecord);
    app->held = VRKTButtonShot;
    BenchFrames(app, 60);

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    BenchFrames(app, frames);
    QueryPerformanceCounter(&end);
    double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    std::printf("%.1f\n", frames / seconds);

    app->Release();
    DestroyWindow(app->GetWindow());
    VRKTDeleteLock();
    MirqLogClose();
    return 0;
}

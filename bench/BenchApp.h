// The application as the benchmarks drive it: the settings read from VRKT.ini in the
// current folder as the game reads them, buttons held by the benchmark instead of read from
// the devices, and frames run as the window loop runs them.
#pragma once
#include "MirqInf.h"
#include "MirqLog.h"
#include "VRKT.h"
#include "VRKTSettings.h"

#include <windows.h>

#include <cstdint>
#include <string>

// VRKT.log in the current folder by its full name, as the game opens it: the loaders change
// into their folders while they log.
inline void BenchOpenLog()
{
    char dir[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof(dir) - 16, dir);
    std::string path = std::string(dir) + "\\VRKT.log";
    MirqLogOpen(path.c_str(), 0);
}

class CBenchApp : public CVRKT {
public:
    CBenchApp()
    {
        CMirqInf inf;
        inf.Load(".\\VRKT.ini");
        VRKTReadSettings(inf, GetSettings());
    }
    int ReadInput() override
    {
        m_previousButtons = m_buttons;
        m_buttons = held;
        return 1;
    }
    uint32_t held = 0;
};

inline void BenchFrames(CVRKT* app, int n)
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

// Frames until the scene is up and no load runs.
inline void BenchEnter(CVRKT* app, int32_t scene)
{
    app->SetNextScene(scene);
    do {
        BenchFrames(app, 1);
    } while (app->IsLoading() || app->GetCurrentSceneId() != scene);
}

// Program entry: log, settings, window, the application's life and the write-back at exit.
#include <windows.h>

#include "MirqInf.h"
#include "MirqLog.h"
#include "MirqText.h"
#include "VRKT.h"
#include "VRKTSettings.h"
#include "../resources/resource.h"

#include <cstdio>
#include <string>

namespace {

const char* const kCaption = "ZORVANE Version 0.20";

// The current directory followed by a file name; empty when the directory does not fit.
std::string InCurrentDirectory(const char* name)
{
    char dir[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof(dir), dir);
    if (n == 0 || n >= sizeof(dir)) {
        return std::string();
    }
    return std::string(dir) + name;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    MirqLogOpen(InCurrentDirectory("\\VRKT.log").c_str(), 0);
    CVRKT* app = new CVRKT();

    CMirqInf inf;
    std::string iniPath = InCurrentDirectory("\\VRKT.ini");
    VRKTLoadSettings(inf, iniPath.c_str(), app->GetSettings());

    app->SetInstance(instance, previous, commandLine, showCommand);
    app->CreateMainWindow("VRKT", kCaption, 800, 600, IDI_VRKTICON);
    VRKTInitLock();

    try {
        if (app->Init(app->GetSettings().ScreenMode != 0)) {
            app->MainLoop();
        } else {
            MirqMessageBox(app->GetWindow(), "起動中にエラーが発生しました。\n", kCaption, MB_OK);
        }
    } catch (...) {
        // Whatever escaped, the settings are still written and the application released.
    }

    VRKTSaveSettings(inf, iniPath.c_str(), app->GetSettings());
    app->Release();
    MirqLogClose();
    delete app;
    VRKTDeleteLock();
    return 1;
}

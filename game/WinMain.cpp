// Program entry: opens the game window and runs the message loop until the window is
// closed or Esc is pressed.
#include <windows.h>

#include "MirqLog.h"
#include "MirqWindowBase.h"
#include "../resources/resource.h"

namespace {

class CEntryWindow : public CMirqWindowBase {
public:
    LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
            DestroyWindow(window);
            return 0;
        }
        return CMirqWindowBase::WndProc(window, message, wParam, lParam);
    }
    int Render() override
    {
        Sleep(1);
        return 1;
    }
};

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    MirqLogOpen(".\\VRKT.log", 0);
    CEntryWindow window;
    window.SetInstance(instance, previous, commandLine, showCommand);
    if (window.CreateMainWindow("VRKT", "ZORVANE Version 0.20", 800, 600, IDI_VRKTICON) != 0) {
        return 0;
    }
    MirqLogCode(0x00010100, "WinMain", nullptr);
    window.MainLoop();
    MirqLogClose();
    return 0;
}

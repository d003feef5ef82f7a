// stagecycles [CYCLES] [FRAMES]: the stage loaded, played for FRAMES (300) frames with the
// shot held, left for the trial-end card and the test terminal, CYCLES times (20), and
// after each cycle the memory it leaves: the bytes in use in every Windows heap of the
// process (what the program, the C runtime, the script runtime and Direct3D allocate),
// the script objects after a collection, and the process's private bytes and working
// set. A leak shows in the heap; growth in the private bytes alone lies below the Windows
// heaps (the GL driver and the Unix C library under Wine). Run in the game folder
// (bench/stagecycles.sh does, with NODAMAGE=1).
#include "BenchApp.h"
#include "MirqLog.h"
#include "MirqScript.h"
#include "VRKT.h"
#include "VRKTButtonBits.h"
#include "VRKTSceneBase.h"
#include "xtal.h"

#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

size_t HeapBytesInUse()
{
    HANDLE heaps[256];
    DWORD count = GetProcessHeaps(256, heaps);
    size_t busy = 0;
    for (DWORD i = 0; i < count && i < 256; ++i) {
        PROCESS_HEAP_ENTRY entry;
        entry.lpData = nullptr;
        HeapLock(heaps[i]);
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                busy += entry.cbData;
            }
        }
        HeapUnlock(heaps[i]);
    }
    return busy;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    int cycles = __argc > 1 ? std::atoi(__argv[1]) : 20;
    int frames = __argc > 2 ? std::atoi(__argv[2]) : 300;
    BenchOpenLog();
    VRKTInitLock();
    CBenchApp* app = new CBenchApp;
    app->SetInstance(instance, nullptr, nullptr, SW_SHOWNORMAL);
    app->CreateMainWindow("VRKTStageCycles", "stage cycles", 800, 600, 101);
    ShowWindow(app->GetWindow(), SW_SHOWNORMAL);
    if (!app->Init(false)) {
        std::fprintf(stderr, "stagecycles: the application did not start\n");
        return 1;
    }
    std::printf("%5s %12s %14s %12s %12s\n", "cycle", "heap_kb", "script_objs", "private_kb", "working_kb");
    for (int c = 0; c < cycles; ++c) {
        BenchEnter(app, VRKTSceneStageRecord);
        app->held = VRKTButtonShot;
        BenchFrames(app, frames);
        app->held = 0;
        BenchEnter(app, VRKTSceneTrialEnd);
        BenchFrames(app, 30);
        BenchEnter(app, VRKTSceneTerminal);
        BenchFrames(app, 10);
        xtal::Runtime* runtime = app->GetScript() ? app->GetScript()->GetRuntime() : nullptr;
        if (runtime) {
            runtime->CollectGarbage();
        }
        PROCESS_MEMORY_COUNTERS memory = {};
        GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
        std::printf("%5d %12zu %14zu %12zu %12zu\n", c, HeapBytesInUse() / 1024, runtime ? runtime->ObjectCount() : 0,
                    static_cast<size_t>(memory.PagefileUsage / 1024), static_cast<size_t>(memory.WorkingSetSize / 1024));
        std::fflush(stdout);
    }
    app->Release();
    DestroyWindow(app->GetWindow());
    VRKTDeleteLock();
    MirqLogClose();
    return 0;
}

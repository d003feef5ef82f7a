// A runtime for tests: output and errors captured in strings; one under the game's limits.
#pragma once
#include "MirqScript.h"
#include "xtal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace xtaltest {

// What a script prints; with keep off only counted (a script that prints without end
// would fill the test's memory).
class CaptureStream : public xtal::StdStreamLib {
public:
    void Write(const char* bytes, size_t size) override
    {
        if (keep) {
            text.append(bytes, size);
        }
        written += size;
    }
    std::string text;
    bool keep = true;
    size_t written = 0;
};

struct Harness {
    Harness() : rt(MakeSetting())
    {
        rt.SetErrorHandler(OnError, this);
    }

    xtal::Setting MakeSetting()
    {
        xtal::Setting s;
        s.threadLib = &thread;
        s.filesystemLib = &filesystem;
        s.stdStreamLib = &out;
        s.chCodeLib = &chcode;
        return s;
    }

    static void OnError(void* context, const xtal::ErrorInfo& e)
    {
        static_cast<Harness*>(context)->errors.push_back(e);
    }

    // Compiles and runs the top level; the module, or null.
    xtal::Handle Load(const std::string& source, const char* name = "test.xtal")
    {
        xtal::Handle m = rt.CompileSource(source, name);
        if (m) {
            rt.Call(m);
        }
        return m;
    }

    xtal::WinThreadLib thread;
    xtal::WinFilesystemLib filesystem;
    CaptureStream out;
    xtal::SJISChCodeLib chcode;
    xtal::Runtime rt;
    std::vector<xtal::ErrorInfo> errors;
};

// A runtime under the limits the game's script host sets.
struct GameHarness : Harness {
    GameHarness()
    {
        rt.SetInstructionBudget(CMirqScript::kInstructionBudget);
        rt.SetMemoryLimit(CMirqScript::kMemoryLimit);
        rt.SetAssertions(false);
    }
};

// Runs fn on a thread of its own whose stack is reserved at the given size.
inline void OnThread(size_t stack, const std::function<void()>& fn)
{
#ifdef _WIN32
    HANDLE t = CreateThread(nullptr, stack, [](LPVOID p) -> DWORD {
        (*static_cast<const std::function<void()>*>(p))();
        return 0;
    }, const_cast<std::function<void()>*>(&fn), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_TRUE(t != nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
#else
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack);
    pthread_t t;
    int made = pthread_create(&t, &attr, [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    }, const_cast<std::function<void()>*>(&fn));
    pthread_attr_destroy(&attr);
    ASSERT_EQ(made, 0);
    pthread_join(t, nullptr);
#endif
}

} // namespace xtaltest

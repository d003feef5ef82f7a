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
#include <time.h>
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

    // Runs a top level that builds data as large as the memory limit allows, which one call
    // cannot make (each block past kFreshBlockBytes costs its fresh pages): a script gathers
    // such data over the calls of many frames, so this one has the budget of as many. The
    // module's own calls then run under the game's budget, which the runtime must have.
    xtal::Handle LoadLarge(const std::string& source, const char* name)
    {
        rt.SetInstructionBudget(CMirqScript::kInstructionBudget * kGatheringCalls);
        xtal::Handle m = Load(source, name);
        rt.SetInstructionBudget(CMirqScript::kInstructionBudget);
        return m;
    }

    static const int64_t kGatheringCalls = 64;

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

// Processor time the calling thread has used, in seconds: what a test that must catch a
// hang bounds, which other work on a busy machine does not stretch as it does the clock.
// A call that its budget ends takes at most about 3 s of it under the sanitizers, a tenth
// of that optimised: ten times as much is a call the budget did not end.
#if defined(__SANITIZE_ADDRESS__)
const double kCallCpuCapSeconds = 40.0;
#else
const double kCallCpuCapSeconds = 10.0;
#endif

inline double ThreadCpuSeconds()
{
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) {
        return 0.0;
    }
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
#else
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#endif
}

// How a script's Run() ended: its first error and that error's line, its result as text,
// then what Ok() gave in the same runtime (its value, and the error it met if any).
struct RunOutcome {
    std::string error;
    int line = -1;
    std::string result;
    std::string ok;
};

// Reads Run()'s result r and the errors so far, then calls Ok() in module m.
inline void ReadRun(Harness& h, const xtal::Handle& m, const xtal::Handle& r, RunOutcome& o)
{
    if (!h.errors.empty()) {
        o.error = h.errors[0].message;
        o.line = h.errors[0].line;
    }
    o.result = r.Type() == xtal::KindString ? r.ToBytes() : std::to_string(r.ToInt());
    h.errors.clear();
    o.ok = std::to_string(m.Member("Ok").Call().ToInt()) + (h.errors.empty() ? "" : " " + h.errors[0].message);
}

// A shape with a line ends with an error there whose message holds expected; one without
// (line 0) gives expected as its result. Either way Ok() gives okValue afterwards.
inline void ExpectRun(const RunOutcome& o, const char* name, int line, const char* expected, const char* okValue)
{
    if (line > 0) {
        EXPECT_NE(o.error.find(expected), std::string::npos) << name << ": " << o.error;
        EXPECT_EQ(o.line, line) << name;
    } else {
        EXPECT_EQ(o.error, "") << name;
        EXPECT_EQ(o.result, expected) << name;
    }
    EXPECT_EQ(o.ok, okValue) << name;
}

} // namespace xtaltest

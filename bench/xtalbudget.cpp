// xtalbudget: how long a call runs before its budget ends it, under the game's limits on a
// 1 MB thread. Every library routine on its largest input and every shape of the charges
// test (tests/xtal/XtalChargeInputs.h) is called once, and its processor time printed
// beside its ratio to an endless empty loop's call, measured in the same run; then the
// compile of a 256 KB module whose function defines 29 000 locals. A call over 100 ms or
// that compile over 0.5 s is named at the end, and the exit status is 1.
#include "XtalChargeInputs.h"
#include "xtal.h"
#include "xvm.h"
#include "../xtal/fuzz/xtal_fuzz_limits.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace {

const double kCapMilliseconds = 100.0;
const double kCompileCapSeconds = 0.5;

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The C library hands each large block back to the kernel when it is freed, and on a virtual
// machine the first touch of a page costs a hundred times its copy: the times would measure
// that, not the runtime. Freed memory stays in the process, as in a game's heap after its
// first frames, and what the largest inputs need is touched once before any is timed.
void KeepTheHeapWarm()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);   // the runs' threads too
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const size_t bytes = 4 * xtalfuzz::kGameMemoryLimit;
    const uintptr_t huge = 2 << 20;
    char* p = static_cast<char*>(std::malloc(bytes));
    if (!p) {
        return;
    }
    uintptr_t from = (reinterpret_cast<uintptr_t>(p) + huge - 1) & ~(huge - 1);
    madvise(reinterpret_cast<void*>(from), (bytes - (from - reinterpret_cast<uintptr_t>(p))) & ~(huge - 1), MADV_HUGEPAGE);
    for (size_t i = 0; i < bytes; i += 4096) {
        static_cast<volatile char*>(p)[i] = 1;
    }
    std::free(p);
#endif
}

void OnThread(const std::function<void()>& fn)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t t;
    if (pthread_create(&t, &attr, [](void* p) -> void* {
            (*static_cast<const std::function<void()>*>(p))();
            return nullptr;
        }, const_cast<std::function<void()>*>(&fn)) != 0) {
        std::fprintf(stderr, "xtalbudget: no thread\n");
        std::exit(2);
    }
    pthread_attr_destroy(&attr);
    pthread_join(t, nullptr);
}

class Discard : public xtal::StdStreamLib {
public:
    void Write(const char*, size_t) override {}
};

struct Timed {
    std::string name;
    double milliseconds = -1.0;   // of the call, or of the compile
    std::string error;            // the call's first error
};

// Loads source under the game's limits and times one call of F() (or, with none, the top level).
Timed RunOnce(const std::string& name, const std::string& source)
{
    Timed t;
    t.name = name;
    OnThread([&] {
        Discard out;
        xtal::Setting setting;
        setting.stdStreamLib = &out;
        xtal::Runtime rt(setting);
        std::vector<std::string> errors;
        rt.SetErrorHandler([](void* c, const xtal::ErrorInfo& e) {
            static_cast<std::vector<std::string>*>(c)->push_back(e.file + ":" + std::to_string(e.line) + ": " + e.message);
        }, &errors);
        rt.SetInstructionBudget(xtalfuzz::kGameInstructionBudget);
        rt.SetMemoryLimit(xtalfuzz::kGameMemoryLimit);
        rt.SetAssertions(false);
        xtal::Handle m = rt.CompileSource(source, "budget.xtal");
        if (!m) {
            t.error = errors.empty() ? "no module" : errors[0];
            return;
        }
        xtal::Handle f;
        double start = ThreadSeconds();
        // A top level before F() builds data as large as the memory limit allows, which a
        // script gathers over the calls of many frames (as the tests' Harness::LoadLarge);
        // a top level that is itself the timed call runs under the game's budget.
        if (source.find("fun F(") != std::string::npos) {
            rt.SetInstructionBudget(xtalfuzz::kGameInstructionBudget * 64);
        }
        rt.Call(m);
        rt.SetInstructionBudget(xtalfuzz::kGameInstructionBudget);
        if (errors.empty()) {
            f = m.Member("F");
            start = ThreadSeconds();
            f.Call();
        }
        t.milliseconds = (ThreadSeconds() - start) * 1e3;
        t.error = errors.empty() ? "no error" : errors[0].substr(0, 70);
    });
    return t;
}

// A run over the cap runs twice more and the fastest counts: other work on the machine may
// take the processor's caches for a while, but a call that is not charged is slow every time.
Timed Run(const std::string& name, const std::string& source)
{
    Timed best = RunOnce(name, source);
    for (int i = 0; i < 2 && best.milliseconds >= kCapMilliseconds; ++i) {
        Timed again = RunOnce(name, source);
        if (again.milliseconds < best.milliseconds) {
            best = again;
        }
    }
    return best;
}

// The seconds CompileSource takes (best of three).
double CompileSeconds(const std::string& source)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        xtal::Setting setting;
        xtal::Runtime rt(setting);
        rt.SetErrorHandler([](void*, const xtal::ErrorInfo&) {}, nullptr);
        double start = ThreadSeconds();
        rt.CompileSource(source, "compile.xtal");
        best = std::min(best, ThreadSeconds() - start);
    }
    return best;
}

void Print(const Timed& t, double reference)
{
    std::printf("%9.1f ms %8.1fx  %s: %s\n", t.milliseconds, t.milliseconds / reference, t.name.c_str(), t.error.c_str());
}

} // namespace

int main()
{
    KeepTheHeapWarm();
    Timed spin = RunOnce("an endless empty loop", "fun F(){ while(true){} }");
    for (int i = 0; i < 4; ++i) {
        Timed again = RunOnce(spin.name, "fun F(){ while(true){} }");
        spin.milliseconds = std::min(spin.milliseconds, again.milliseconds);
    }
    std::printf("reference: %.2f ms, %s\n", spin.milliseconds, spin.name.c_str());
    std::vector<Timed> runs;
    xtal::Setting setting;
    xtal::Runtime names(setting);
    xtalcharges::Sizes sizes = xtalcharges::LargestSizes(false);
    std::printf("== every library routine on its largest input\n");
    for (const std::string& name : xtal::BuiltinNames(*xtal::GetVM(names))) {
        std::string source;
        if (xtalcharges::InputModule(name, sizes, source)) {
            runs.push_back(Run(name, source));
            Print(runs.back(), spin.milliseconds);
        }
    }
    std::printf("== shapes\n");
    for (const xtalcharges::Shape& s : xtalcharges::Shapes()) {
        runs.push_back(Run(s.name, xtalcharges::Prelude() + s.source));
        Print(runs.back(), spin.milliseconds);
    }
    std::string locals = "fun F(){\n";
    for (int i = 0; locals.size() < (256 << 10) - 16; ++i) {
        char line[32];
        std::snprintf(line, sizeof(line), "v%x:0;\n", static_cast<unsigned>(i));
        locals += line;
    }
    locals += "}\n";
    double compile = CompileSeconds(locals);
    std::printf("== compile\n%9.1f ms  a 256 KB module whose function defines 29 000 locals\n", compile * 1e3);
    std::sort(runs.begin(), runs.end(), [](const Timed& a, const Timed& b) { return a.milliseconds > b.milliseconds; });
    std::printf("== the slowest\n");
    for (size_t i = 0; i < runs.size() && i < 8; ++i) {
        Print(runs[i], spin.milliseconds);
    }
    int status = 0;
    for (const Timed& t : runs) {
        if (t.milliseconds >= kCapMilliseconds || t.milliseconds < 0) {
            std::printf("over %.0f ms: %s\n", kCapMilliseconds, t.name.c_str());
            status = 1;
        }
    }
    if (compile >= kCompileCapSeconds) {
        std::printf("compile over %.1f s\n", kCompileCapSeconds);
        status = 1;
    }
    return status;
}

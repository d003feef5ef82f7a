#include "xtal_cost.h"

#include "xhost.h"
#include "xtal_fuzz_limits.h"
#include "xvm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <sys/resource.h>

namespace xtalcost {

Usage ThreadUsage()
{
    Usage u;
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    u.seconds = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    rusage r;
    getrusage(RUSAGE_THREAD, &r);
    u.faults = r.ru_minflt + r.ru_majflt;
    return u;
}

Meter::Meter(xtal::Runtime& rt) : m_rt(rt) {}

void Meter::Start()
{
    m_workUnits = xtal::GetVM(m_rt)->workUnits;
    m_start = ThreadUsage();
}

CallCost Meter::Stop() const
{
    CallCost c;
    Usage now = ThreadUsage();
    c.seconds = now.seconds - m_start.seconds;
    c.faults = now.faults - m_start.faults;
    // An outermost call starts with the whole budget; what is below a step carries over.
    const xtal::VM& vm = *xtal::GetVM(m_rt);
    int64_t steps = vm.budgetPerCall - vm.budget;
    int64_t units = steps * static_cast<int64_t>(xtal::kUnitsPerStep) + static_cast<int64_t>(vm.workUnits) -
        static_cast<int64_t>(m_workUnits);
    c.units = units > 0 ? static_cast<uint64_t>(units) : 0;
    return c;
}

double OwnSeconds(const Bound& bound, const CallCost& cost)
{
    double own = cost.seconds - static_cast<double>(cost.faults) * bound.secondsPerFault;
    return own > 0 ? own : 0;
}

double Ratio(const Bound& bound, const CallCost& cost)
{
    double own = OwnSeconds(bound, cost);
    if (own < kFloorSeconds) {
        return 0;
    }
    double units = cost.units > 0 ? static_cast<double>(cost.units) : 1.0;
    return own / (units * bound.secondsPerUnit);
}

bool Flagged(const Bound& bound, const CallCost& cost)
{
    return Ratio(bound, cost) >= kFactor;
}

std::string Describe(const Bound& bound, const CallCost& cost, const std::string& what)
{
    char text[256];
    std::snprintf(text, sizeof(text), "%s: %.3f s of processor time (%.3f s with %ld fresh pages) for %llu units "
        "(%.1f steps), %.0f times the cost per unit of the costliest paid work (%s, %.3g ns a unit)", what.c_str(),
        OwnSeconds(bound, cost), cost.seconds, cost.faults, static_cast<unsigned long long>(cost.units),
        static_cast<double>(cost.units) / xtal::kUnitsPerStep, Ratio(bound, cost), bound.costliest.c_str(),
        bound.secondsPerUnit * 1e9);
    return text;
}

namespace {

// The runtime's own paid work, each function running to the end of its budget: the
// interpreter's cheapest steps, library calls, texts of 64 KB compared byte by byte (as a
// large copy walks them, without the fresh pages that a copy takes under the sanitizers'
// heap, whose cost the kernel's share leaves too uncertain), small objects made and
// collected, and a map changed and probed.
const char kWorkloads[] =
    "fun Empty(){ while(true){} }\n"
    "fun Calls(){ a: [1]; while(true){ a.size; a.size; a.size; a.size; } }\n"
    "fun Compares(){ s: \"x\"; t: \"x\"; for(i: 0; i < 16; ++i){ s = s ~ s; t = t ~ t; } while(true){ s == t; } }\n"
    "fun Objects(){ keep: []; while(true){ a: [1, 2, 3]; keep.push_back(a); if(keep.size > 1000){ keep = []; } } }\n"
    "fun Maps(){ m: [:]; i: 0; while(true){ m[i] = i; m.erase(i - 100); ++i; } }\n";
const char* const kWorkloadNames[] = { "Empty", "Calls", "Compares", "Objects", "Maps" };

// Small enough that calibrating takes a fraction of a second under the sanitizers, large
// enough that each run takes far longer than the clock's grain.
const int64_t kCalibrationBudget = 50000;
const int kRepeats = 5;
const int kFaultRepeats = 5;
// XTAL_COST_VERBOSE set: each calibrating run on standard error (the fuzz target adds each
// judged call).
const bool kVerbose = std::getenv("XTAL_COST_VERBOSE") != nullptr;

class Silent : public xtal::StdStreamLib {
public:
    void Write(const char*, size_t) override {}
};

// The kernel's time for a fresh page: the middle of a few runs over a block of pages
// touched once each.
double SecondsPerFault()
{
    const size_t kBytes = 4u << 20;
    double runs[kFaultRepeats];
    for (int r = 0; r < kFaultRepeats; ++r) {
        void* block = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            std::fprintf(stderr, "cost oracle: no memory to calibrate with\n");
            std::abort();
        }
        Usage start = ThreadUsage();
        for (size_t at = 0; at < kBytes; at += 4096) {
            static_cast<volatile char*>(block)[at] = 1;
        }
        Usage end = ThreadUsage();
        munmap(block, kBytes);
        long faults = end.faults - start.faults;
        runs[r] = (end.seconds - start.seconds) / static_cast<double>(faults > 0 ? faults : 1);
    }
    std::sort(runs, runs + kFaultRepeats);
    return runs[kFaultRepeats / 2];
}

void KeepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

} // namespace

Bound Calibrate()
{
    KeepFreedMemory();
    Silent out;
    xtal::Setting setting;
    setting.stdStreamLib = &out;
    xtal::Runtime rt(setting);
    rt.SetInstructionBudget(kCalibrationBudget);
    rt.SetMemoryLimit(xtalfuzz::kGameMemoryLimit);
    rt.SetAssertions(false);
    xtal::Handle module = rt.CompileSource(kWorkloads, "calibration.xtal");
    Bound bound;
    bound.secondsPerFault = SecondsPerFault();
    if (!module) {
        std::fprintf(stderr, "cost oracle: the calibrating workloads do not compile\n");
        std::abort();
    }
    rt.Call(module);
    Meter meter(rt);
    for (const char* name : kWorkloadNames) {
        xtal::Handle f = module.Member(name);
        // The middle of a few runs: what the work costs, whatever disturbed one run.
        double runs[kRepeats];
        for (int r = 0; r < kRepeats; ++r) {
            meter.Start();
            f.Call();
            CallCost c = meter.Stop();
            double perUnit = OwnSeconds(bound, c) / static_cast<double>(c.units > 0 ? c.units : 1);
            if (kVerbose) {
                std::fprintf(stderr, "%s: %.4f s, %ld faults, %llu units\n", name, c.seconds, c.faults,
                    static_cast<unsigned long long>(c.units));
            }
            runs[r] = perUnit;
        }
        std::sort(runs, runs + kRepeats);
        if (runs[kRepeats / 2] > bound.secondsPerUnit) {
            bound.secondsPerUnit = runs[kRepeats / 2];
            bound.costliest = name;
        }
    }
    return bound;
}

} // namespace xtalcost

// The cost oracle: a call's processor time against the budget it was charged. Every piece
// of work the runtime does for a script is charged before it runs, so that a step stands
// for about the same time whatever charges it; work that no charge sees shows as a call
// whose time per unit is far above what the runtime's own paid work costs. The fuzz target
// and the native cost test judge every call through it.
#pragma once
#include "xtal.h"

#include <cstdint>
#include <string>

namespace xtalcost {

// What the calling thread has used: processor time, and the pages the kernel gave it on
// their first touch.
struct Usage {
    double seconds = 0;
    long faults = 0;
};
Usage ThreadUsage();

// What the costliest paid work costs in this build, measured at start-up. A fresh page's
// first touch costs the kernel about a microsecond here, many times the copy of its bytes,
// and varies by machine a hundredfold: allocations pay by their bytes, and the kernel's
// share is taken out of every call's time at its own measured cost, calibration included.
struct Bound {
    double secondsPerUnit = 0;   // the costliest of the calibrating workloads
    double secondsPerFault = 0;
    std::string costliest;       // which one it was
};

// Runs the calibrating workloads (an empty loop, library calls, long texts compared, small
// objects, map work, each to the end of a small budget) a few times each: a fraction of a
// second. Each build has its own bound, as each has its own speed. First it has the C
// library's heap keep what is freed, as a game's heap does after its first frames, so that
// a call's large blocks are not fresh pages every time.
Bound Calibrate();

// A call judged: its processor time and the units of a 256th of a step it was charged.
struct CallCost {
    double seconds = 0;
    long faults = 0;
    uint64_t units = 0;
};

// A call is flagged when it took at least kFloorSeconds and kFactor times what its units
// cost at the bound: wide enough to hold on a busy machine, and calls of a few
// milliseconds are not judged.
const double kFactor = 10.0;
const double kFloorSeconds = 0.02;

// The call's own time: the kernel's share for fresh pages taken out.
double OwnSeconds(const Bound& bound, const CallCost& cost);
// How many times the bound's cost per unit the call took (0 for a call below the floor).
double Ratio(const Bound& bound, const CallCost& cost);
bool Flagged(const Bound& bound, const CallCost& cost);
std::string Describe(const Bound& bound, const CallCost& cost, const std::string& what);

// Measures one outermost host call on rt: the budget it consumed, in steps and their
// 256ths, however it was charged, and the thread's time.
class Meter {
public:
    explicit Meter(xtal::Runtime& rt);
    void Start();
    CallCost Stop() const;

private:
    xtal::Runtime& m_rt;
    uint64_t m_workUnits = 0;
    Usage m_start;
};

} // namespace xtalcost

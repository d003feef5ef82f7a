// libFuzzer target: compiles arbitrary source, runs its top level and calls each of its
// functions under a tight instruction budget and memory limit in the harshest collection
// mode (a value the runtime holds unrooted is freed while in use), then again under the
// limits the game sets, on a thread with the stack a game thread may have, both with 3 % of
// the game's budget, each call judged by the cost oracle, and with the whole of it. Any crash,
// sanitizer finding, leak, input that runs past libFuzzer's timeout or call whose processor
// time is far above what its charges pay for is a fault; script errors are expected and
// ignored.
#include "xtal_cost.h"
#include "xtal_fuzz_limits.h"
#include "xtal_input.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Under the game's limits only the first kGameCalls functions are called, so that an input
// whose top level and calls each run out their budget stays within the timeout.
const size_t kGameCalls = 2;

// A judged call's ratio to the bound, in halvings and doublings around it, as coverage of
// its own: an input that comes nearer the bound than any before is kept and mutated on, so
// the fuzzer climbs towards unpaid work instead of meeting it by chance.
const int kRatioBuckets = 16;
__attribute__((used, section("__libfuzzer_extra_counters"))) uint8_t g_ratioSeen[kRatioBuckets];
// Below this the clock's grain and the machine's noise decide the ratio.
const double kGuideSeconds = 0.001;

const xtalcost::Bound& TheBound()
{
    static const xtalcost::Bound bound = [] {
        xtalcost::Bound b = xtalcost::Calibrate();
        std::fprintf(stderr, "cost oracle: costliest paid work %s, %.3g ns a unit\n", b.costliest.c_str(),
            b.secondsPerUnit * 1e9);
        return b;
    }();
    return bound;
}

void Judge(const std::string& what, const xtalcost::CallCost& cost)
{
    const xtalcost::Bound& bound = TheBound();
    static const bool verbose = std::getenv("XTAL_COST_VERBOSE") != nullptr;
    if (verbose) {
        std::fprintf(stderr, "cost oracle: %s\n", xtalcost::Describe(bound, cost, what).c_str());
    }
    if (cost.seconds >= kGuideSeconds) {
        double units = cost.units > 0 ? static_cast<double>(cost.units) : 1.0;
        double ratio = cost.seconds / (units * bound.secondsPerUnit);
        int bucket = static_cast<int>(std::floor(std::log2(ratio))) + kRatioBuckets / 2;
        g_ratioSeen[bucket < 0 ? 0 : bucket >= kRatioBuckets ? kRatioBuckets - 1 : bucket] = 1;
    }
    if (xtalcost::Flagged(bound, cost)) {
        std::fprintf(stderr, "cost oracle: unpaid work in %s\n", xtalcost::Describe(bound, cost, what).c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheBound();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string source(reinterpret_cast<const char*>(data), size);
    xtalfuzz::RunOptions tight;
    tight.budget = 2000;
    tight.memory = 32u << 20;
    tight.thorough = true;
    xtalfuzz::RunInput(source, "fuzz.xtal", tight, nullptr);
    // Judged first: a call far over what it paid for is told as such, not as a timeout.
    xtalfuzz::RunOnGameStack(source, "fuzz.xtal", xtalfuzz::kJudgedBudget, kGameCalls, Judge);
    xtalfuzz::RunOnGameStack(source, "fuzz.xtal", xtalfuzz::kGameInstructionBudget, kGameCalls, nullptr);
    return 0;
}

// One input run as the fuzz target runs it: compiled, its top level run, then the
// functions it defined called, with no argument and with a lent record of a bound class.
// The native cost test runs its scripts through the same code.
#pragma once
#include "xtal_cost.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace xtalfuzz {

struct RunOptions {
    int64_t budget = 0;
    size_t memory = 0;
    // The harshest collection mode, assertions on, every function called three times (also
    // without a record); otherwise the game's settings and one call each.
    bool thorough = false;
    size_t maxCalls = 0;   // functions called at most (0: all of them)
};

// Told each call's cost (the top level and each function, by name), when given.
using CallJudge = std::function<void(const std::string& what, const xtalcost::CallCost& cost)>;

void RunInput(const std::string& source, const char* file, const RunOptions& options, const CallJudge& judge);

// The same on a thread with the stack a game thread may have at its smallest, so that a
// runaway recursion in C++ shows as a crash there before it would in the game, under the
// game's memory limit and the given budget (the game's, or kJudgedBudget).
void RunOnGameStack(const std::string& source, const char* file, int64_t budget, size_t maxCalls,
    const CallJudge& judge);

// The budget of the run the cost oracle judges: 3 % of the game's, so that a call ten or a
// hundred times over what it paid for ends within a second or two under the sanitizers, on
// a loaded machine too, not after the fuzzer's timeout (which counts the wall clock).
const int64_t kJudgedBudget = 30000;

} // namespace xtalfuzz

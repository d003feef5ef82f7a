// Every library routine and every instruction is paid for: called over and over with the
// largest inputs the game's limits allow, under the game's budget, each call ends with the
// budget's error (or its own) naming the file and line, and the runtime goes on. The
// routines come from the runtime's own tables, so one added without an input here fails.
// How long the calls take is the budget benchmark's to say (bench/xtalbudget.cpp).
#include "XtalChargeInputs.h"
#include "XtalTestSupport.h"
#include "xvm.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using xtaltest::GameHarness;
using xtaltest::OnThread;

namespace {

const size_t kThreadStack = 1 << 20;

#if defined(__SANITIZE_ADDRESS__)
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif

std::vector<std::string> Builtins()
{
    GameHarness g;
    return xtal::BuiltinNames(*xtal::GetVM(g.rt));
}

// Each group of routines (a class, a module or a function) is a test case of its own.
std::vector<std::string> Groups()
{
    std::set<std::string> groups;
    for (const std::string& name : Builtins()) {
        groups.insert(xtalcharges::GroupOf(name));
    }
    return std::vector<std::string>(groups.begin(), groups.end());
}

TEST(XtalCharges, EveryBuiltinHasAnInputAndEveryInputABuiltin)
{
    std::vector<std::string> names = Builtins();
    ASSERT_FALSE(names.empty());
    std::set<std::string> installed(names.begin(), names.end());
    for (const xtalcharges::Input& in : xtalcharges::kInputs) {
        EXPECT_TRUE(installed.count(in.name)) << in.name << " has an input but is no builtin";
    }
    std::string module;
    for (const std::string& name : names) {
        EXPECT_TRUE(xtalcharges::InputModule(name, xtalcharges::LargestSizes(kSanitized), module)) << name << " has no input here";
    }
}

class XtalChargesOf : public testing::TestWithParam<std::string> {
};

// Loads each routine's input, then calls it until the call ends, on a 1 MB thread.
TEST_P(XtalChargesOf, EachBuiltinEndsItsCallOnItsLargestInput)
{
    for (const std::string& name : Builtins()) {
        std::string source;
        if (xtalcharges::GroupOf(name) != GetParam() ||
            !xtalcharges::InputModule(name, xtalcharges::LargestSizes(kSanitized), source)) {
            continue;
        }
        OnThread(kThreadStack, [&] {
            GameHarness g;
            g.out.keep = false;
            xtal::Handle m = g.Load(source, "charges.xtal");
            ASSERT_TRUE(m && g.errors.empty()) << name << ": " << (g.errors.empty() ? "no module" : g.errors[0].message);
            double start = xtaltest::ThreadCpuSeconds();
            m.Member("F").Call();
            double used = xtaltest::ThreadCpuSeconds() - start;
            EXPECT_LT(used, xtaltest::kCallCpuCapSeconds) << name;
            ASSERT_EQ(g.errors.size(), 1u) << name;
            // at the call, or in a callback of it
            EXPECT_EQ(g.errors[0].file, "charges.xtal") << name;
            EXPECT_GT(g.errors[0].line, 0) << name << ": " << g.errors[0].message;
            EXPECT_EQ(m.Member("Ok").Call().ToInt(), 4) << name;
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Builtins, XtalChargesOf, testing::ValuesIn(Groups()),
    [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(XtalCharges, EveryShapeEndsItsCallAtItsLine)
{
    for (const xtalcharges::Shape& s : xtalcharges::Shapes()) {
        OnThread(kThreadStack, [&] {
            GameHarness g;
            g.out.keep = false;
            xtal::Handle m = g.Load(xtalcharges::Prelude() + s.source, "shape.xtal");
            ASSERT_TRUE(m) << s.name << ": " << (g.errors.empty() ? "no module" : g.errors[0].message);
            double start = xtaltest::ThreadCpuSeconds();
            if (g.errors.empty()) {
                m.Member("F").Call();
            }
            double used = xtaltest::ThreadCpuSeconds() - start;
            EXPECT_LT(used, xtaltest::kCallCpuCapSeconds) << s.name;
            ASSERT_EQ(g.errors.size(), 1u) << s.name;
            const xtal::ErrorInfo& e = g.errors[0];
            EXPECT_EQ(e.file, "shape.xtal") << s.name;
            EXPECT_EQ(e.line, xtalcharges::PreludeLines() + s.line) << s.name;
            EXPECT_NE(e.message.find(s.error), std::string::npos) << s.name << ": " << e.message.substr(0, 200);
            EXPECT_LT(e.message.size(), 2048u) << s.name;
            EXPECT_EQ(m.Member("Ok").Call().ToInt(), 4) << s.name;
        });
    }
}

} // namespace

// Every library routine and every instruction is paid for: called over and over with the
// largest inputs the game's limits allow, under the game's budget, each call ends with the
// budget's error (or its own) naming the file and line, and the runtime goes on. The
// routines come from the runtime's own tables, so one added without an input here fails.
// Each routine and each shape is a test case of its own. How long the calls take is the
// budget benchmark's to say (bench/xtalbudget.cpp).
#include "XtalChargeInputs.h"
#include "XtalTestSupport.h"
#include "xvm.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using xtaltest::GameHarness;
using xtaltest::OnThread;

namespace xtalcharges {

// A shape names itself in the test's messages.
void PrintTo(const Shape& s, std::ostream* os)
{
    *os << s.name;
}

} // namespace xtalcharges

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

// A test case's name: letters, digits and underscores.
std::string CaseName(const std::string& text)
{
    std::string name;
    for (char c : text) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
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

// Each routine is a test case of its own: under the sanitizers on a loaded machine a call
// takes seconds.
class XtalChargesOf : public testing::TestWithParam<std::string> {
};

// Loads the routine's input, then calls it until the call ends, on a 1 MB thread.
TEST_P(XtalChargesOf, EndsItsCallOnItsLargestInput)
{
    const std::string& name = GetParam();
    std::string source;
    ASSERT_TRUE(xtalcharges::InputModule(name, xtalcharges::LargestSizes(kSanitized), source)) << name;
    OnThread(kThreadStack, [&] {
        GameHarness g;
        g.out.keep = false;
        xtal::Handle m = g.LoadLarge(source, "charges.xtal");
        ASSERT_TRUE(m && g.errors.empty()) << name << ": " << (g.errors.empty() ? "no module" : g.errors[0].message);
        double start = xtaltest::ThreadCpuSeconds();
        m.Member("F").Call();
        EXPECT_LT(xtaltest::ThreadCpuSeconds() - start, xtaltest::kCallCpuCapSeconds) << name;
        ASSERT_EQ(g.errors.size(), 1u) << name;
        // at the call, or in a callback of it
        EXPECT_EQ(g.errors[0].file, "charges.xtal") << name;
        EXPECT_GT(g.errors[0].line, 0) << name << ": " << g.errors[0].message;
        EXPECT_EQ(m.Member("Ok").Call().ToInt(), 4) << name;
    });
}

INSTANTIATE_TEST_SUITE_P(Builtins, XtalChargesOf, testing::ValuesIn(Builtins()),
    [](const testing::TestParamInfo<std::string>& info) { return CaseName(info.param); });

class XtalChargesShape : public testing::TestWithParam<xtalcharges::Shape> {
};

TEST_P(XtalChargesShape, EndsItsCallAtItsLine)
{
    const xtalcharges::Shape& s = GetParam();
    OnThread(kThreadStack, [&] {
        GameHarness g;
        g.out.keep = false;
        // A shape whose top level is itself the endless call runs it under the game's budget.
        const std::string source = xtalcharges::Prelude() + s.source;
        const bool topLevel = s.source.find("fun F(") == std::string::npos;
        xtal::Handle m = topLevel ? g.Load(source, "shape.xtal") : g.LoadLarge(source, "shape.xtal");
        ASSERT_TRUE(m) << s.name << ": " << (g.errors.empty() ? "no module" : g.errors[0].message);
        double start = xtaltest::ThreadCpuSeconds();
        if (g.errors.empty()) {
            m.Member("F").Call();
        }
        EXPECT_LT(xtaltest::ThreadCpuSeconds() - start, xtaltest::kCallCpuCapSeconds) << s.name;
        ASSERT_EQ(g.errors.size(), 1u) << s.name;
        const xtal::ErrorInfo& e = g.errors[0];
        EXPECT_EQ(e.file, "shape.xtal") << s.name;
        EXPECT_EQ(e.line, xtalcharges::PreludeLines() + s.line) << s.name;
        EXPECT_NE(e.message.find(s.error), std::string::npos) << s.name << ": " << e.message.substr(0, 200);
        EXPECT_LT(e.message.size(), 2048u) << s.name;
        EXPECT_EQ(m.Member("Ok").Call().ToInt(), 4) << s.name;
    });
}

INSTANTIATE_TEST_SUITE_P(Shapes, XtalChargesShape, testing::ValuesIn(xtalcharges::Shapes()),
    [](const testing::TestParamInfo<xtalcharges::Shape>& info) { return CaseName(info.param.name); });

} // namespace

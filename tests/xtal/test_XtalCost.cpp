// Work in the library's C++ loops is paid for by what it does, not by the call that asks
// for it: shapes whose work once went unpaid end their call with the budget's error at
// their line, and natively every conformance case, the stress script and the fuzz seeds run
// through the cost oracle that the fuzz target judges its inputs by.
#include "XtalTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include "xtal_cost.h"
#include "xtal_input.h"

#include <filesystem>
#endif

using xtaltest::GameHarness;
using xtaltest::OnThread;

namespace {

const size_t kThreadStack = 1 << 20;

// name0, name1, ... joined by sep, each followed by suffix.
std::string Listed(const char* name, int n, const char* suffix, const char* sep)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += (i ? sep : "") + std::string(name) + std::to_string(i) + suffix;
    }
    return s;
}

struct Shape {
    const char* name;
    std::string source;   // fun F(), whose loop at `line` the budget ends
    int line;
    int alsoLine;         // or a line of what the loop calls, where the budget may end as well
};

std::vector<Shape> Shapes()
{
    std::vector<Shape> s;
    // Each named argument is looked for among the parameters' names.
    s.push_back({ "named arguments spread into as many parameters",
        "fun G(" + Listed("p", 199, "", ", ") + "){ return 0; }\n"
        "fun Args(...r){ return r; }\n"
        "a: Args(" + Listed("p", 199, ": 0", ", ") + ");\n"
        "fun F(){\n"
        "  while(true){ G(...a); }\n"
        "}\n", 5, 5 });
    // Each yield and resume moves the fiber's registers.
    s.push_back({ "a fiber suspended deep in calls with many locals",
        "fun D(n){ " + Listed("v", 200, ": n;", " ") + " if(n > 0){ D(n - 1); } else { yield 1; } return v0; }\n"
        "f: fiber{ while(true){ D(150); } };\n"
        "fun F(){\n"
        "  while(true){ f(); }\n"
        "}\n", 4, 1 });
    // A walk steps over each erased entry before the first live one.
    s.push_back({ "a map walked from its start past erased entries",
        "m: [:];\n"
        "for(i: 0; i < 200000; ++i){ m[i] = i; }\n"
        "for(i: 0; i < 99000; ++i){ m.erase(i); }\n"
        "fun F(){\n"
        "  while(true){ m.each{ |k, v| break; } }\n"
        "}\n", 5, 5 });
    // The separator is copied between every two items.
    s.push_back({ "join with a long separator",
        "sep: \"s\";\n"
        "22.times{ sep = sep ~ sep; }\n"
        "a: [" + Listed("", 30, "", ", ") + "];\n"
        "fun F(){\n"
        "  while(true){ a.join(sep); }\n"
        "}\n", 5, 5 });
    // The C library computes every digit a precision asks for, shown or not.
    std::string directives;
    for (int i = 0; i < 100; ++i) {
        directives += "%.999g";
    }
    s.push_back({ "a format of many long precisions",
        "t: \"" + directives + "\";\n"
        "x: 1.17549435e-38;\n"
        "a: Array(100).map(|v| x);\n"
        "fun F(){\n"
        "  while(true){ t(...a); }\n"
        "}\n", 5, 5 });
    // Each block past kFreshBlockBytes is memory the system hands out anew, page by page.
    s.push_back({ "arrays of a megabyte made in a loop",
        "fun F(){\n"
        "  while(true){ a: Array(65536); }\n"
        "}\n", 2, 2 });
    s.push_back({ "texts of two megabytes made in a loop",
        "t: \"abcdefgh\";\n"
        "17.times{ t = t ~ t; }\n"
        "fun F(){\n"
        "  while(true){ a: t ~ t; }\n"
        "}\n", 4, 4 });
    return s;
}

TEST(XtalCost, UnpaidShapesEndTheirCallAtTheirLine)
{
    for (const Shape& s : Shapes()) {
        OnThread(kThreadStack, [&] {
            GameHarness g;
            g.out.keep = false;
            xtal::Handle m = g.LoadLarge(s.source, "shape.xtal");
            ASSERT_TRUE(m && g.errors.empty()) << s.name << ": " << (g.errors.empty() ? "no module" : g.errors[0].message);
            auto start = std::chrono::steady_clock::now();
            m.Member("F").Call();
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            std::printf("%8.1f ms  %s\n", ms, s.name);
            ASSERT_EQ(g.errors.size(), 1u) << s.name;
            const xtal::ErrorInfo& e = g.errors[0];
            EXPECT_EQ(e.file, "shape.xtal") << s.name;
            EXPECT_TRUE(e.line == s.line || e.line == s.alsoLine) << s.name << ": line " << e.line;
            EXPECT_NE(e.message.find("instruction budget"), std::string::npos) << s.name << ": " << e.message;
        });
    }
}

#ifndef _WIN32

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The scripts of a table of cases: the lines after each "=== name" up to its first "---".
std::vector<std::pair<std::string, std::string>> CaseScripts(const fs::path& cases)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(ReadAll(cases));
    std::string line;
    bool inScript = false;
    while (std::getline(in, line)) {
        if (line.rfind("=== ", 0) == 0) {
            out.emplace_back(cases.stem().string() + ": " + line.substr(4), "");
            inScript = true;
        } else if (line.rfind("--- ", 0) == 0) {
            inScript = false;
        } else if (inScript) {
            out.back().second += line + "\n";
        }
    }
    return out;
}

TEST(XtalCost, EveryCallOfTheCasesStressAndSeedsIsPaidForItsTime)
{
    const xtalcost::Bound bound = xtalcost::Calibrate();
    std::printf("costliest paid work: %s, %.3g ns a unit\n", bound.costliest.c_str(), bound.secondsPerUnit * 1e9);
    const fs::path data = ZV_TEST_DATA;
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const auto& e : fs::directory_iterator(data / ".." / "xtal" / "conformance")) {
        if (e.path().extension() == ".cases") {
            for (auto& c : CaseScripts(e.path())) {
                scripts.push_back(c);
            }
        }
    }
    scripts.emplace_back("stress_library.xtal", ReadAll(data / "script" / "stress_library.xtal"));
    for (const auto& e : fs::directory_iterator(data / ".." / ".." / "xtal" / "fuzz" / "seeds")) {
        scripts.emplace_back("seed " + e.path().filename().string(), ReadAll(e.path()));
    }
    ASSERT_GT(scripts.size(), 100u);
    double worst = 0;
    std::string worstCall;
    for (const auto& script : scripts) {
        // Every function each script defines, judged as the fuzz target judges its inputs.
        xtalfuzz::RunOnGameStack(script.second, "case.xtal", xtalfuzz::kJudgedBudget, 0, [&](const std::string& what, const xtalcost::CallCost& c) {
            std::string call = script.first + ", " + what;
            bool flagged = xtalcost::Flagged(bound, c);
            EXPECT_FALSE(flagged) << xtalcost::Describe(bound, c, call);
            // the margin the rest keep
            if (!flagged && xtalcost::Ratio(bound, c) > worst) {
                worst = xtalcost::Ratio(bound, c);
                worstCall = call;
            }
        });
    }
    std::printf("nearest the bound unflagged: %s, %.2f of the factor %.0f\n", worstCall.c_str(), worst / xtalcost::kFactor,
        xtalcost::kFactor);
}

#endif

} // namespace

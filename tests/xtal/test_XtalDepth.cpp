// The one bound on C++ depth: every way a script makes the runtime recurse in C++ ends in
// an error at the script's line, on a thread with the stack a game thread may have, in
// time, and the runtime goes on. The stack each kind of recursion takes per level is
// measured here too, against the bound.
#include "MirqScript.h"
#include "XtalTestSupport.h"
#include "xvm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using xtaltest::ExpectRun;
using xtaltest::GameHarness;
using xtaltest::Harness;
using xtaltest::OnThread;
using xtaltest::ReadRun;
using xtaltest::RunOutcome;

namespace {

const size_t kThreadStack = 1 << 20;
const unsigned char kPaint = 0x5A;
// What the runtime below the script may use of a 1 MB stack: the rest stays spare.
const size_t kStackShare = kThreadStack / 2;
// Below the thread's first frame: what the paint leaves to the thread's start and the checks.
const size_t kPainted = kThreadStack - (96 << 10);

#if defined(__SANITIZE_ADDRESS__)
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif

// The stack below the caller, filled with a pattern, so that how deep a run went shows
// afterwards as the lowest byte it changed.
struct StackGauge {
    // Leaves room below the caller for the painting's own frame.
    __attribute__((noinline)) void Paint()
    {
        top = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) - (16 << 10);
        PaintBelow(top - kPainted, kPainted);
    }
    __attribute__((noinline, no_sanitize_address)) static void PaintBelow(uintptr_t from, size_t n)
    {
        // Page by page from the top, as a growing stack is touched.
        volatile unsigned char* p = reinterpret_cast<volatile unsigned char*>(from);
        for (size_t i = n; i-- > 0;) {
            p[i] = kPaint;
        }
    }
    // Bytes below the painting frame that a run used.
    __attribute__((noinline, no_sanitize_address)) size_t Used() const
    {
        const volatile unsigned char* p = reinterpret_cast<const volatile unsigned char*>(top - kPainted);
        size_t i = 0;
        while (i < kPainted && p[i] == kPaint) {
            ++i;
        }
        return kPainted - i;
    }
    uintptr_t top = 0;
};

const char* const kOk = "fun Ok(){ a: [1, 2, 3]; return a.map(|x| x * 2)[2] + \"%d\"(4).to_i; }\n";

struct Shape {
    const char* name;
    const char* source;     // Run() shows the shape
    int line;               // where its error is, 0: no error
    const char* expected;   // in the error's message, or Run's result as text
};

// Each way a script makes the runtime recurse in C++.
const Shape kShapes[] = {
    { "an object whose op_call is itself",
        "class C {}\nc: C();\nC::op_call: c;\nfun Run(){\n  return c();\n}\n", 5, "call depth" },
    { "an object whose op_add is itself, called through op_call",
        "class C {}\nc: C();\nC::op_call: c;\nC::op_add: c;\nfun Run(){\n  return c + 1;\n}\n", 6, "call depth" },
    { "to_s of arrays nested 31 deep around the next object, 200 objects deep",
        "class O {\n  _next;\n  initialize(_next){}\n  to_s(){\n    a: [_next];\n    30.times{ a = [a]; }\n"
        "    return a.to_s;\n  }\n}\nfun Run(){\n  o: null;\n  200.times{ o = O(o); }\n  return o.to_s;\n}\n",
        7, "call depth" },
    { "to_s of maps nested 31 deep around the next object",
        "class O {\n  _next;\n  initialize(_next){}\n  to_s(){\n    a: [\"k\": _next];\n    30.times{ a = [\"k\": a]; }\n"
        "    return a.to_s;\n  }\n}\nfun Run(){\n  o: null;\n  200.times{ o = O(o); }\n  return o.to_s;\n}\n",
        7, "call depth" },
    { "op_add sending op_add to itself",
        "class A {\n  op_add(x){\n    return this + x;\n  }\n}\nfun Run(){ return A() + 1; }\n", 3, "call depth" },
    { "op_eq comparing itself",
        "class E {\n  op_eq(x){\n    return this == x;\n  }\n}\nfun Run(){ return E() == 1; }\n", 3, "call depth" },
    { "op_lt comparing itself",
        "class L {\n  op_lt(x){\n    return this < x;\n  }\n}\nfun Run(){ return L() < 1; }\n", 3, "call depth" },
    { "to_s converting itself",
        "class T {\n  to_s(){\n    return [this].to_s;\n  }\n}\nfun Run(){ return T().to_s; }\n", 3, "call depth" },
    { "to_s borrowed from another class",
        "class C {}\nC::to_s: Exception::to_s;\nfun Run(){\n  return C().to_s;\n}\n", 4, "call depth" },
    { "a format whose value's to_s formats itself",
        "class F {\n  to_s(){\n    return \"%s\"(this);\n  }\n}\nfun Run(){ return \"%s\"(F()); }\n", 3, "call depth" },
    { "block_first walking itself",
        "class B {\n  block_first(){\n    this{ |x| }\n    return null;\n  }\n}\nfun Run(){ B(){ |x| } }\n", 3,
        "call depth" },
    { "an adaptor whose function walks the adaptor",
        "it: null;\nfun Run(){\n  it = (1..3).map(fun(x){\n    return it.to_a;\n  });\n  return it.to_a;\n}\n", 4,
        "call depth" },
    { "adaptors over adaptors, as deep as they go",
        "fun Run(){\n  it: [1, 2].each;\n  for(i: 0; i < 100; ++i){\n    it = it.map(|x| x + 1);\n  }\n  return it.to_a;\n}\n", 4,
        "not iterable" },
    { "arrays that hold themselves compared",
        "fun Run(){\n  a: [1];\n  a.push_back(a);\n  b: [1];\n  b.push_back(b);\n  return a == b;\n}\n", 6,
        "nested too deeply" },
    { "arrays that hold themselves in an array compared with in",
        "fun Run(){\n  a: [1];\n  a.push_back(a);\n  b: [1];\n  b.push_back(b);\n  return a in [b];\n}\n", 6,
        "nested too deeply" },
    { "a constructor whose instance variables are made by code constructs its class",
        "class R {\n  _v: [];\n  initialize(){\n    R();\n  }\n}\nfun Run(){ return R(); }\n", 4, "call depth" },
    { "fibers walking fibers",
        "fun f(){\n  return fiber{\n    f(){ |x| yield x; }\n  };\n}\nfun Run(){ f(){ |x| } }\n", 3, "call depth" },
    { "each answering an object with each, as deep as it goes",
        "class N {\n  each(){\n    return N();\n  }\n}\nfun Run(){\n  N(){ |x| }\n}\n", 7, "not iterable" },
    { "map callbacks mapping again",
        "fun deep(n){\n  return [n].map(|x| deep(x + 1));\n}\nfun Run(){ return deep(0); }\n", 2, "call depth" },
    { "a thrown value whose to_s converts itself",
        "class T {\n  to_s(){\n    return [this].to_s;\n  }\n}\nfun Run(){\n  throw T();\n}\n", 7, "T" },
    { "arrays nested 32 deep print their depth",
        "fun Run(){\n  a: [1];\n  31.times{ a = [a]; }\n  return a.to_s.size;\n}\n", 0, "65" },
};

struct Outcome : RunOutcome {
    double milliseconds = 0;
    size_t stack = 0;
    int levelsAfter = -1;
};

Outcome RunShape(const Shape& s)
{
    Outcome o;
    StackGauge gauge;
    gauge.Paint();
    GameHarness h;
    xtal::Handle m = h.Load(std::string(s.source) + kOk, "shape.xtal");
    if (!m || !h.errors.empty()) {
        o.error = h.errors.empty() ? "no module" : h.errors[0].message;
        return o;
    }
    double start = xtaltest::ThreadCpuSeconds();
    xtal::Handle r = m.Member("Run").Call();
    o.milliseconds = (xtaltest::ThreadCpuSeconds() - start) * 1e3;
    o.levelsAfter = xtal::GetVM(h.rt)->cLevels;
    ReadRun(h, m, r, o);
    o.stack = gauge.Used();
    return o;
}

TEST(XtalDepth, EveryRecursionInCxxEndsAtTheBoundOnAOneMegabyteStack)
{
    for (const Shape& s : kShapes) {
        Outcome o;
        OnThread(kThreadStack, [&] { o = RunShape(s); });
        ExpectRun(o, s.name, s.line, s.expected, "10");
        EXPECT_EQ(o.levelsAfter, 0) << s.name;
        EXPECT_LT(o.milliseconds, 1e3 * xtaltest::kCallCpuCapSeconds) << s.name;
        if (!kSanitized) {
            EXPECT_LT(o.stack, kStackShare) << s.name;
        }
        std::printf("%7.1f ms %6zu KB  %s\n", o.milliseconds, o.stack >> 10, s.name);
    }
}

std::string Repeat(const char* s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

struct Nesting {
    const char* name;
    std::string (*source)(int n);
};

// Each way a source nests what the parser and the code generator recurse on.
const Nesting kNestings[] = {
    { "parentheses", [](int n) { return "x: " + Repeat("(", n) + "1" + Repeat(")", n) + ";"; } },
    { "arrays", [](int n) { return "x: " + Repeat("[", n) + Repeat("]", n) + ";"; } },
    { "maps", [](int n) { return "x: " + Repeat("[1: ", n) + "1" + Repeat("]", n) + ";"; } },
    { "calls", [](int n) { return "fun f(a){ return a; }\nx: " + Repeat("f(", n) + "1" + Repeat(")", n) + ";"; } },
    { "ifs", [](int n) { return Repeat("if(true){ ", n) + "x: 1;" + Repeat(" }", n); } },
    { "loops", [](int n) { return Repeat("while(false){ ", n) + Repeat(" }", n); } },
    { "functions", [](int n) { return "f: " + Repeat("fun(){ return ", n) + "1" + Repeat("; }", n) + ";"; } },
    { "lambdas", [](int n) { return "f: " + Repeat("|| ", n) + "1;"; } },
    { "not", [](int n) { return "x: " + Repeat("!", n) + "true;"; } },
    { "sums", [](int n) { return "x: 1" + Repeat(" + 1", n) + ";"; } },
    { "conditionals", [](int n) { return "x: " + Repeat("true ? 1 : ", n) + "0;"; } },
    { "try blocks", [](int n) { return Repeat("try{ ", n) + Repeat(" } catch(e){}", n); } },
    { "classes", [](int n) { return Repeat("class C{ fun m(){ ", n) + Repeat(" } }", n); } },
};

// How deep a source may nest: the compile of the deepest and of one more.
TEST(XtalDepth, CompilingTheDeepestNestingFitsAOneMegabyteStack)
{
    for (const Nesting& k : kNestings) {
        int deepest = 0;
        size_t stack[2] = {};
        std::string error;
        OnThread(kThreadStack, [&] {
            Harness h;
            auto compiles = [&](int n) { return static_cast<bool>(h.rt.CompileSource(k.source(n), "nest.xtal")); };
            int lo = 1;
            int hi = 2000;
            ASSERT_TRUE(compiles(lo)) << k.name << ": " << (h.errors.empty() ? "" : h.errors.back().message);
            ASSERT_FALSE(compiles(hi)) << k.name;
            while (hi - lo > 1) {
                int mid = (lo + hi) / 2;
                (compiles(mid) ? lo : hi) = mid;
            }
            deepest = lo;
            for (int i = 0; i < 2; ++i) {
                StackGauge gauge;
                gauge.Paint();
                h.errors.clear();
                EXPECT_EQ(compiles(deepest + i), i == 0) << k.name;
                stack[i] = gauge.Used();
                error = h.errors.empty() ? "" : h.errors.back().message;
            }
        });
        EXPECT_NE(error, "") << k.name;
        if (!kSanitized) {
            EXPECT_LT(std::max(stack[0], stack[1]), kStackShare) << k.name;
        }
        std::printf("%6zu KB %6zu KB  %4d deep  %s: %s\n", stack[0] >> 10, stack[1] >> 10, deepest, k.name, error.c_str());
    }
}

} // namespace

// Host services of the runtime: compile, call, look up, define, convert, contain errors.
#include "MirqScript.h"
#include "XtalTestSupport.h"
#include "fuzz/xtal_fuzz_limits.h"
#include "support/TestSupport.h"
#include "xvm.h"

#include <cmath>
#include <new>
#include <stdexcept>

using xtaltest::Harness;

// The fuzz target builds without the engine: its copy of the game's limits must agree.
static_assert(xtalfuzz::kGameInstructionBudget == CMirqScript::kInstructionBudget, "fuzz budget differs from the game's");
static_assert(xtalfuzz::kGameMemoryLimit == CMirqScript::kMemoryLimit, "fuzz memory limit differs from the game's");

namespace {

// A runtime under the limits the game's script host sets.
struct GameHarness : Harness {
    // Applies the game host's instruction budget and memory limit before any script is loaded, so
    // every test built on this struct runs under them.
    GameHarness()
    {
        rt.SetInstructionBudget(CMirqScript::kInstructionBudget);
        rt.SetMemoryLimit(CMirqScript::kMemoryLimit);
    }
};

// Plain C++ functions wrapped by Runtime::Function; the script's arguments are converted to the
// parameter types, so twice(2) gives 4 and negate(2.9) gives -2.
float Twice(float x)
{
    return x * 2.0f;
}

float Sum2(float a, float b)
{
    return a + b;
}

int Negate(int n)
{
    return -n;
}

// A game object whose methods fail the way C++ fails: out of memory, or a size too large.
xtal::Result Fail(xtal::Runtime&, void*, xtal::Args& a)
{
    // Argument 1 throws bad_alloc and any other value throws length_error. The script must see
    // both as an out-of-memory error, which its own try does not catch.
    if (a.Int(0) == 1) {
        throw std::bad_alloc();
    }
    throw std::length_error("too long");
}

// Calls a script function back from inside a method, as a game object with a callback would.
xtal::Handle g_callback;
// Set before the calls of the depth test and released at its end, so neither handle is still held
// when that test's runtime shuts down.
xtal::Handle g_callbackArg;

xtal::Result CallBack(xtal::Runtime& rt, void*, xtal::Args&)
{
    // With Outer as the callback and the wrapped object as its argument, each Back re-enters
    // Outer, which calls Back again. The nesting grows until the runtime's depth limit. The result
    // tells whether the inner call ended in an error.
    rt.Call(g_callback, g_callbackArg);
    return xtal::Result::Int(rt.HadError() ? 1 : 0);
}

void FailingMembers(xtal::ClassBuilder& b)
{
    b.Method("Fail", Fail, 1);
    b.Method("Back", CallBack, 0);
}

// No constructor is given, so the tests reach this class only through WrapBorrowed, lending a host
// int that neither method reads.
const xtal::ClassSymbol kFailingSymbol = { "Failing", nullptr, FailingMembers };

// Source text whose characters cannot be measured once the host has no memory left.
class ExhaustedChCode : public xtal::ChCodeLib {
public:
    // Every byte counts as a one-byte character except '@', which throws bad_alloc. A source is
    // therefore affected only once the lexer reaches an '@'.
    int CharLength(unsigned char lead) const override
    {
        if (lead == '@') {
            throw std::bad_alloc();
        }
        return 1;
    }
};

} // namespace

TEST(XtalRuntime, CompileErrorGivesAFalseValueAndReportsFileAndLine)
{
    Harness h;
    xtal::Handle m = h.rt.CompileSource("a: 1;\nb: (2;\n", "broken.xtal");
    EXPECT_FALSE(m);
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].file, "broken.xtal");
    EXPECT_EQ(h.errors[0].line, 2);
    EXPECT_NE(h.errors[0].message.find("expected ')'"), std::string::npos);
}

// What the instructions cannot hold is a compile error at its line, never other code: a
// function's 251st local (found before the rest of the file is read: the syntax error at
// its end is never reached), and an instance variable past the 256th used by code.
TEST(XtalRuntime, CodeTooLargeForTheInstructionsIsACompileErrorAtItsLine)
{
    std::string locals = "fun F(){\n";
    for (int i = 0; locals.size() < 250000; ++i) {
        locals += "v" + std::to_string(i) + ": 0;\n";
    }
    // The stray '(' after the brace would be a syntax error. The register limit stops the compile
    // first, so only that one error is reported.
    locals += "}\n(\n";
    std::string ivars = "class C{\n";
    for (int i = 0; i < 300; ++i) {
        ivars += "  _v" + std::to_string(i) + ": " + std::to_string(i) + ";\n";
    }
    struct Case {
        const char* name;
        std::string source;
        int line;              // of the error; 0: it compiles and F() gives result
        const char* expected;  // in the message, or the result
    };
    const Case cases[] = {
        { "the 251st local", locals, 252, "function too complex (registers)" },
        { "200 locals", "fun F(){\n" + std::string(locals, 9, locals.find("v200:") - 9) + "return v199 + 1;\n}\n", 0, "1" },
        { "the 300th instance variable read", ivars + "  f(){\n    return _v299;\n  }\n}\nfun F(){ return C().f(); }\n", 303,
            "function too complex (instance variables)" },
        { "the 300th written", ivars + "  f(){\n    _v299 = 1;\n  }\n}\nfun F(){ return C().f(); }\n", 303,
            "function too complex (instance variables)" },
        { "the 256th read", ivars + "  f(){ return _v255; }\n}\nfun F(){ return C().f(); }\n", 0, "255" },
        { "the 300th made by code", "class C{\n" + std::string(ivars, 9) + "  _w: [1];\n}\n", 302,
            "function too complex (instance variables)" },
    };
    for (const Case& c : cases) {
        Harness h;
        xtal::Handle m = h.rt.CompileSource(c.source, "large.xtal");
        if (c.line > 0) {
            EXPECT_FALSE(m) << c.name;
            ASSERT_EQ(h.errors.size(), 1u) << c.name;
            EXPECT_EQ(h.errors[0].file, "large.xtal") << c.name;
            EXPECT_EQ(h.errors[0].line, c.line) << c.name;
            EXPECT_NE(h.errors[0].message.find(c.expected), std::string::npos) << c.name << ": " << h.errors[0].message;
            continue;
        }
        ASSERT_TRUE(m) << c.name << ": " << (h.errors.empty() ? "" : h.errors[0].message);
        h.rt.Call(m);
        // The module's top level must run before F has a value, so m is called first.
        EXPECT_EQ(std::to_string(m.Member("F").Call().ToInt()), c.expected) << c.name;
        EXPECT_TRUE(h.errors.empty()) << c.name << ": " << h.errors[0].message;
    }
}

TEST(XtalRuntime, MissingFileGivesAFalseValue)
{
    Harness h;
    std::string dir = zvtest::FreshDir();
    // No absent.xtal is ever written, so this compile fails with one report. An empty path also
    // gives a false handle. The same runtime then compiles a file that does exist.
    xtal::Handle m = h.rt.CompileFile((dir + "/absent.xtal").c_str());
    EXPECT_FALSE(m);
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_FALSE(h.rt.CompileFile(""));
    zvtest::WriteFile(dir + "/ok.xtal", "fun f(){ return 3; }");
    xtal::Handle ok = h.rt.CompileFile((dir + "/ok.xtal").c_str());
    ASSERT_TRUE(ok);
    h.rt.Call(ok);
    EXPECT_EQ(ok.Member("f").Call().ToInt(), 3);
}

TEST(XtalRuntime, TopLevelRunsOnTheCallAndItsFunctionsAreMembers)
{
    Harness h;
    // Compiling alone runs nothing: until Call(m), neither println's output nor the Update member
    // exists. After it, Update(2) adds the module variable x and gives 7.
    xtal::Handle m = h.rt.CompileSource("println(\"top\"); x: 5; fun Update(d){ return d + x; }", "m.xtal");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m.Member("Update").IsUndefined()) << "no value before the top level ran";
    EXPECT_EQ(h.out.text, "");
    h.rt.Call(m);
    EXPECT_EQ(h.out.text, "top\n");
    xtal::Handle f = m.Member("Update");
    ASSERT_TRUE(f);
    EXPECT_EQ(f.Call(h.rt.Int(2)).ToInt(), 7);
    xtal::Handle absent = m.Member("Render");
    EXPECT_FALSE(absent);
    EXPECT_TRUE(absent.IsUndefined());
    // A name no code has used is undefined in the same way as a member that was never assigned.
    EXPECT_TRUE(m.Member("never interned name").IsUndefined());
    EXPECT_TRUE(h.errors.empty());
}

TEST(XtalRuntime, AModuleCountsTheMembersItsTopLevelAndTheHostDefined)
{
    Harness h;
    // Every allocation collects first: the module is held by its handle alone.
    xtal::CollectHarshest(*xtal::GetVM(h.rt));
    // A file holding only a comment still compiles to a module, with no members.
    xtal::Handle comment = h.Load("// only a comment: the top of a file cut short\n");
    ASSERT_TRUE(comment);
    EXPECT_EQ(h.rt.MemberCount(comment), 0);
    xtal::Handle m = h.rt.CompileSource("x: 5; fun Update(d){ return d; }", "m.xtal");
    ASSERT_TRUE(m);
    EXPECT_EQ(h.rt.MemberCount(m), 0) << "nothing defined before the top level ran";
    h.rt.Call(m);
    // x and Update make 2 once the top level has run, and a host-defined member makes 3. A
    // function and an empty handle both count 0.
    EXPECT_EQ(h.rt.MemberCount(m), 2);
    EXPECT_TRUE(h.rt.Define(m, "HostName", h.rt.Int(1)));
    EXPECT_EQ(h.rt.MemberCount(m), 3);
    EXPECT_EQ(h.rt.MemberCount(m.Member("Update")), 0) << "a function is no module";
    EXPECT_EQ(h.rt.MemberCount(xtal::Handle()), 0);
    EXPECT_TRUE(h.errors.empty());
}

TEST(XtalRuntime, ANameDefinedAfterTheTopLevelIsSeenByFunctionsOnly)
{
    Harness h;
    xtal::Handle m = h.Load("fun Get(){ return HostName; }");
    ASSERT_TRUE(m);
    // The host defines HostName after compiling; Get reads it only when called, so it sees 42. A
    // second Define of that name, or of a name the script defined, returns false.
    EXPECT_TRUE(h.rt.Define(m, "HostName", h.rt.Int(42)));
    EXPECT_EQ(m.Member("Get").Call().ToInt(), 42);
    EXPECT_FALSE(h.rt.Define(m, "HostName", h.rt.Int(1))) << "a member is defined once";
    EXPECT_FALSE(h.rt.Define(m, "Get", h.rt.Int(1)));

    // HostName is defined on early alone, and early is never run. early2's top level reads
    // HostName while running, so it reports one 'not defined' error under its own file name.
    xtal::Handle early = h.rt.CompileSource("v: HostName;", "early.xtal");
    ASSERT_TRUE(early);
    h.rt.Define(early, "HostName", h.rt.Int(1));
    xtal::Handle early2 = h.rt.CompileSource("v: HostName;", "early2.xtal");
    h.rt.Call(early2);
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].file, "early2.xtal");
    EXPECT_NE(h.errors[0].message.find("'HostName' is not defined"), std::string::npos);
}

TEST(XtalRuntime, ModuleVariablesPersistBetweenCalls)
{
    Harness h;
    // blink belongs to the module, so three calls count up to 3.
    xtal::Handle m = h.Load("blink: 0; fun Update(){ blink++; return blink; }");
    xtal::Handle f = m.Member("Update");
    f.Call();
    f.Call();
    EXPECT_EQ(f.Call().ToInt(), 3);
}

TEST(XtalRuntime, ARunTimeErrorEndsTheCallOnlyAndIsReported)
{
    struct Case {
        const char* call;
        const char* message;
        int line;
    };
    // Each case names a function below and the line in errs.xtal where its error arises.
    const Case cases[] = {
        { "Missing", "has no member 'nothing'", 2 },
        { "Arity", "takes 1 arguments, given 0", 3 },
        { "Divide", "division by zero", 4 },
        { "Type", "unsupported operand types for +", 5 },
    };
    Harness h;
    xtal::Handle m = h.Load(
        "fun Ok(){ return 1; }\n"
        "fun Missing(){ return [].nothing; }\n"
        "fun Arity(){ fun g(a){ return a; } return g(); }\n"
        "fun Divide(){ x: 0; return 1 / x; }\n"
        "fun Type(){ return \"a\" + 1; }\n",
        "errs.xtal");
    // Each failed call returns null and makes exactly one report. HadError is set after it and
    // reads false again after the next, successful call.
    for (const Case& c : cases) {
        h.errors.clear();
        xtal::Handle r = m.Member(c.call).Call();
        EXPECT_TRUE(r.IsNull()) << c.call;
        ASSERT_EQ(h.errors.size(), 1u) << c.call;
        EXPECT_TRUE(h.rt.HadError());
        EXPECT_EQ(h.errors[0].file, "errs.xtal") << c.call;
        EXPECT_EQ(h.errors[0].line, c.line) << c.call;
        EXPECT_NE(h.errors[0].message.find(c.message), std::string::npos) << c.call << ": " << h.errors[0].message;
        // the runtime stays usable
        EXPECT_EQ(m.Member("Ok").Call().ToInt(), 1) << c.call;
        EXPECT_FALSE(h.rt.HadError());
    }
}

TEST(XtalRuntime, ReloadStartsModulesAgainFromTheirTopLevel)
{
    const char* src = "n: 0; fun Next(){ n++; return n; }";
    int last = 0;
    // Each pass builds a new Harness and so a new runtime. n starts from 0 again, and the second
    // Next of either load gives 2.
    for (int load = 0; load < 2; ++load) {
        Harness h;
        xtal::Handle m = h.Load(src);
        m.Member("Next").Call();
        last = m.Member("Next").Call().ToInt();
    }
    EXPECT_EQ(last, 2);
}

TEST(XtalRuntime, HandlesLeftAtShutDownBecomeNull)
{
    xtal::Handle kept;
    {
        Harness h;
        kept = h.Load("x: 1;");
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept.GetRuntime(), &h.rt);
    }
    // Shutting the runtime down empties the handle: it holds no runtime, and a member lookup
    // through it gives null.
    EXPECT_TRUE(kept.IsNull());
    EXPECT_EQ(kept.GetRuntime(), nullptr);
    EXPECT_TRUE(kept.Member("x").IsNull());
}

TEST(XtalRuntime, CyclesAreCollectedAndEverythingGoesAtShutDown)
{
    Harness h;
    // Collecting before taking the baseline keeps garbage from earlier work out of the count.
    h.rt.CollectGarbage();
    size_t baseline = h.rt.ObjectCount();
    // Each of the 100 passes leaves objects held only by cycles: two Nodes linking each other, a
    // function referring to itself, and an array containing itself.
    xtal::Handle m = h.Load(
        "class Node{ _other; link(o){ _other = o; } }\n"
        "fun Make(){ for(i: 0; i < 100; ++i){ a: Node(); b: Node(); a.link(b); b.link(a);"
        " f: fun(){ return f; }; l: []; l.push_back(l); } }\n");
    m.Member("Make").Call();
    size_t withGarbage = h.rt.ObjectCount();
    h.rt.CollectGarbage();
    // The collection must remove more than 300 of the objects those passes left.
    EXPECT_GT(withGarbage, h.rt.ObjectCount() + 300);
    m.Release();
    h.rt.CollectGarbage();
    // Once the module handle is released, nothing the test made is alive, and the count returns to
    // the baseline.
    EXPECT_EQ(h.rt.ObjectCount(), baseline);
}

TEST(XtalRuntime, InstructionBudgetStopsARunawayLoop)
{
    Harness h;
    h.rt.SetInstructionBudget(10000);
    // Spin and Catching both loop forever. Ok shows the runtime still works after each is stopped.
    xtal::Handle m = h.Load("fun Spin(){ while(true){} } fun Catching(){ try{ while(true){} } catch(e){ return 1; } } fun Ok(){ return 2; }");
    xtal::Handle r = m.Member("Spin").Call();
    EXPECT_TRUE(r.IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_NE(h.errors[0].message.find("instruction budget"), std::string::npos);
    // A script cannot catch it.
    EXPECT_TRUE(m.Member("Catching").Call().IsNull());
    EXPECT_EQ(h.errors.size(), 2u);
    EXPECT_EQ(m.Member("Ok").Call().ToInt(), 2);
    // Library calls count as well: 4000 passes with three calls each exceed 10000. A pass
    // also pays for its instructions, so 1500 passes fit.
    xtal::Handle lib = h.Load("fun Calls(){ for(i: 0; i < 4000; ++i){ a: i.to_s; b: i.to_f; c: i.abs; } return 1; }\n"
                              "fun Fewer(){ for(i: 0; i < 1500; ++i){ a: i.to_s; b: i.to_f; c: i.abs; } return 1; }");
    EXPECT_TRUE(lib.Member("Calls").Call().IsNull());
    EXPECT_NE(h.errors.back().message.find("instruction budget"), std::string::npos);
    EXPECT_EQ(lib.Member("Fewer").Call().ToInt(), 1);
}

TEST(XtalRuntime, TheBudgetCountsWhatACallAllocates)
{
    // Every pass copies the whole string: few back jumps, but quadratic work.
    Harness h;
    h.rt.SetInstructionBudget(1000000);
    // Build never ends. Each pass appends to s and stores its index in the module variable passes,
    // which outlives the failed call, so Passes can read how far it got.
    xtal::Handle m = h.Load("passes: 0;\n"
                            "fun Build(){ s: \"\"; for(i: 0; true; ++i){ s ~= \"x\"; passes = i; } }\n"
                            "fun Passes(){ return passes; }\n"
                            "fun Small(){ s: \"\"; for(i: 0; i < 1000; ++i){ s ~= \"x\"; } return s.length; }");
    EXPECT_TRUE(m.Member("Build").Call().IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_NE(h.errors[0].message.find("instruction budget"), std::string::npos);
    // The copies end it long before the back jumps alone would.
    EXPECT_LT(m.Member("Passes").Call().ToInt(), 100000);
    EXPECT_EQ(m.Member("Small").Call().ToInt(), 1000) << "ordinary work stays well inside";
    EXPECT_EQ(h.errors.size(), 1u);
}

TEST(XtalRuntime, MemoryLimitStopsARunawayAllocation)
{
    Harness h;
    h.rt.SetMemoryLimit(8 << 20);
    // Grow doubles s on every pass, so its length is 2^k bytes after k passes and reaches the 8 MB
    // limit after about 23.
    xtal::Handle m = h.Load("fun Grow(){ s: \"x\"; while(true){ s ~= s; } } fun Ok(){ return 2; }");
    EXPECT_TRUE(m.Member("Grow").Call().IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    // The collection clears what the failed call left before Ok runs and allocates.
    h.rt.CollectGarbage();
    EXPECT_EQ(m.Member("Ok").Call().ToInt(), 2);
}

// Scripts of a few lines that once froze the game: each ends its call with an error at
// its line, and the next call runs normally. Long texts are made at the top level, as a
// script gathers them over frames.
TEST(XtalRuntime, HostileScriptsEndWithinTheGameBudget)
{
    GameHarness h;
    struct Shape {
        const char* name;
        const char* source;
        const char* error;
    };
    const char* const big = "fun Text(bytes){ s: \"0123456789abcdef\"; while(s.size < bytes){ s ~= s; } return s; }\n";
    // Each shape repeats, or builds text for, a library call whose cost grows with its input. An
    // empty expected message, as for growth, matches any report, since find of an empty string
    // succeeds at position 0. That call may end on either the budget or the memory limit.
    const Shape shapes[] = {
        { "map", "fun F(){ a: Array(100000); while(true){ a.map(|v| v); } }", "instruction budget" },
        { "select", "fun F(){ a: Array(100000); while(true){ a.select(|v| true); } }", "instruction budget" },
        { "inject", "fun F(){ a: (0..100000)[]; while(true){ a.inject(0, |s, v| s); } }", "instruction budget" },
        { "find", "fun F(){ a: Array(100000); while(true){ a.find(|v| false); } }", "instruction budget" },
        { "max_element", "fun F(){ a: (0..100000)[]; while(true){ a.max_element(|x, y| x < y); } }", "instruction budget" },
        { "zip", "fun F(){ a: Array(100000); while(true){ a.zip(a)[]; } }", "instruction budget" },
        { "split", "fun F(){ s: Text(16384); while(true){ s.split(\"\"); } }", "instruction budget" },
        { "range to array", "fun F(){ while(true){ x: (0..60000)[]; } }", "instruction budget" },
        { "array ==", "fun F(){ a: Array(100000); b: Array(100000); while(true){ c: a == b; } }", "instruction budget" },
        { "in", "fun F(){ a: Array(100000); while(true){ c: 1 in a; } }", "instruction budget" },
        { "length", "s: Text(16 << 20); fun F(){ while(true){ n: s.length; } }", "instruction budget" },
        { "string ==", "s: \"y\" ~ Text(8 << 20); t: \"y\" ~ Text(8 << 20); fun F(){ while(true){ c: s == t; } }", "instruction budget" },
        { "string <", "s: \"y\" ~ Text(8 << 20); t: \"y\" ~ Text(8 << 20); fun F(){ while(true){ c: s < t; } }", "instruction budget" },
        { "map by text key", "s: \"y\" ~ Text(8 << 20); t: \"y\" ~ Text(8 << 20); m: [s: 1]; fun F(){ while(true){ c: m[t]; } }", "instruction budget" },
        { "in a text range", "s: \"y\" ~ Text(8 << 20); t: \"y\" ~ Text(8 << 20); r: s..t; fun F(){ while(true){ c: s in r; } }", "instruction budget" },
        { "computed name", "s: \"y\" ~ Text(8 << 20); o: [1]; fun F(){ while(true){ c: o.?(s); } }", "instruction budget" },
        { "push_front", "fun F(){ a: Array(100000); while(true){ a.push_front(1); a.pop_front(); } }", "instruction budget" },
        { "shared parts", "fun F(){ a: [1]; b: [1]; 31.times{ a = [a, a]; b = [b, b]; } return a == b; }", "instruction budget" },
        { "throw", "fun F(){ while(true){ try{ throw \"x\"; } catch(e){} } }", "instruction budget" },
        { "raised", "fun F(){ a: []; while(true){ try{ a[1]; } catch(e){} } }", "instruction budget" },
        { "growth", "fun F(){ a: []; while(true){ a.push_back(Array(10000)); } }", "" },
    };
    for (const Shape& shape : shapes) {
        // One game harness serves every shape, so reports accumulate; before counts those left by
        // earlier shapes.
        size_t before = h.errors.size();
        xtal::Handle m = h.LoadLarge(std::string(big) + shape.source + "\nfun Ok(){ return Array(1000).size; }", "hostile.xtal");
        double start = xtaltest::ThreadCpuSeconds();
        EXPECT_TRUE(m.Member("F").Call().IsNull()) << shape.name;
        // Ending is not enough: the call must also finish within the test's CPU-time cap, measured
        // on this thread.
        EXPECT_LT(xtaltest::ThreadCpuSeconds() - start, xtaltest::kCallCpuCapSeconds) << shape.name;
        ASSERT_EQ(h.errors.size(), before + 1) << shape.name;
        EXPECT_NE(h.errors.back().message.find(shape.error), std::string::npos) << shape.name << ": " << h.errors.back().message;
        EXPECT_EQ(h.errors.back().file, "hostile.xtal") << shape.name;
        EXPECT_EQ(h.errors.back().line, 2) << shape.name;
        // Ok after each shape shows the same runtime still allocates and runs without adding a
        // report.
        EXPECT_EQ(m.Member("Ok").Call().ToInt(), 1000) << shape.name;
        EXPECT_EQ(h.errors.size(), before + 1) << shape.name << ": " << h.errors.back().message;
    }
}

// Values the library holds while it calls back into script or allocates: none is freed
// while in use, whether collections come before every allocation, at a small memory
// limit or at the game's, and the runtime goes on normally after each call.
TEST(XtalRuntime, ValuesHeldByTheLibraryOutliveEveryCollection)
{
    struct Shape {
        const char* name;
        const char* source;   // fun F() returning a String
        const char* expected;
    };
    // Lazy and Dirty both give lazy sequences of p1 to p4 built by map. Dirty's function also
    // calls Garbage for each element, so collections can come while the library holds half-built
    // results.
    const char* const common =
        // what a callback leaves as garbage: gsize Arrays of 16 KB
        "gsize: 3;\n"
        "fun Garbage(){ g: []; for(i: 0; i < gsize; ++i){ g.push_back(Array(1000)); } return g.size; }\n"
        "fun Lazy(p){ return [1, 2, 3, 4].each.map(|v| p ~ v.to_s); }\n"
        "fun Dirty(p){ return [1, 2, 3, 4].each.map(fun(v){ Garbage(); return p ~ v.to_s; }); }\n"
        "fun SetSize(n){ gsize = n; }\n"
        "fun Ok(){ return [\"o\" ~ 1.to_s, Array(100).size].to_s; }\n";
    const Shape shapes[] = {
        { "zip []", "fun F(){ return Lazy(\"a\").zip(Lazy(\"b\"))[].to_s; }", "[(a1, b1), (a2, b2), (a3, b3), (a4, b4)]" },
        { "zip to_a", "fun F(){ return Dirty(\"a\").zip(Dirty(\"b\")).to_a.to_s; }", "[(a1, b1), (a2, b2), (a3, b3), (a4, b4)]" },
        { "zip to_m", "fun F(){ return Dirty(\"a\").zip(Lazy(\"b\")).to_m.to_s; }", "[a1: b1, a2: b2, a3: b3, a4: b4]" },
        { "zip [:]", "fun F(){ return Lazy(\"a\").zip(Dirty(\"b\"))[:].to_s; }", "[a1: b1, a2: b2, a3: b3, a4: b4]" },
        { "zip block_first", "fun F(){ it: Dirty(\"a\").zip(Dirty(\"b\")); r: it.block_first(); return r.to_s; }", "(" },
        { "zip block", "fun F(){ s: \"\"; Dirty(\"a\").zip(Dirty(\"b\")){ |a, b| s ~= a ~ b; } return s; }", "a1b1a2b2a3b3a4b4" },
        { "select []", "fun F(){ return Dirty(\"a\").select(fun(v){ Garbage(); return true; })[].to_s; }", "[a1, a2, a3, a4]" },
        { "select of an array it empties", "fun F(){ a: [\"x\" ~ 1.to_s, \"y\" ~ 2.to_s]; return a.select(fun(v){ a.clear(); Garbage(); return true; }).to_s; }", "[x1]" },
        { "map of an array it empties", "fun F(){ a: [\"x\" ~ 1.to_s, \"y\" ~ 2.to_s]; return a.map(fun(v){ a.clear(); Garbage(); return v ~ \"!\"; }).to_s; }", "[x1!]" },
        { "find", "fun F(){ return Dirty(\"a\").zip(Dirty(\"b\")).find(fun(a, b){ Garbage(); return b == \"b3\"; }).to_s; }", "(a3, b3)" },
        { "inject", "fun F(){ return Dirty(\"a\").inject(\"\", fun(s, v){ Garbage(); return s ~ v; }); }", "a1a2a3a4" },
        { "max_element", "fun F(){ return Dirty(\"a\").max_element(fun(x, y){ Garbage(); return x < y; }); }", "a4" },
        { "join", "fun F(){ return Dirty(\"a\").zip(Dirty(\"b\")).join(\"-\"); }", "a1-a2-a3-a4" },
        { "with_index take", "fun F(){ return Dirty(\"a\").with_index.take(2)[].to_s; }", "[(0, a1), (1, a2)]" },
        { "fiber zip", "fun F(){ f: fiber{ for(i: 0; i < 3; ++i){ Garbage(); yield \"f\" ~ i.to_s; } }; return f.zip(Dirty(\"b\"))[].to_s; }", "[(f0, b1), (f1, b2), (f2, b3)]" },
        { "named to variadic", "fun F(){ f: fun(a: 1, b: 2, c: 3, ...rest){ return c ~ \"!\"; }; s: \"\"; for(n: 0; n < 4; ++n){ s ~= f(zz: 1, yy: 2, c: \"t\" ~ n.to_s); } return s; }", "t0!t1!t2!t3!" },
        { "named and spread", "fun F(){ f: fun(...rest){ Garbage(); return rest.to_s; }; g: fun(...rest){ Garbage(); return f(...rest); }; return g(\"p\" ~ 1.to_s, k: \"n\" ~ 2.to_s); }", "(p1, k: n2)" },
        { "to_s of a to_s", "class M{ to_s(){ Garbage(); return \"msg\"; } }\nclass A{ to_s(){ return RuntimeError(M()); } }\nfun F(){ return [A()].to_s; }", "[RuntimeError: msg]" },
        { "map to_s that empties it", "class K{ _m; initialize(m){ _m = m; } to_s(){ _m.clear(); Garbage(); return \"k\"; } }\nfun F(){ m: [:]; m[K(m)] = \"v\" ~ 1.to_s; return m.to_s; }", "[k: v1]" },
        { "array to_s that empties it", "class E{ _a; initialize(a){ _a = a; } to_s(){ _a.clear(); Garbage(); return \"e\"; } }\nfun F(){ a: []; a.push_back(E(a)); a.push_back([\"w\" ~ 1.to_s]); return [a].to_s; }", "[[e]]" },
    };
    enum Mode { HARSHEST, SMALL_LIMIT, GAME };
    // HARSHEST collects before every allocation and keeps gsize at 3. SMALL_LIMIT uses a 2 MB
    // limit and GAME the game's. Both raise gsize to 70 arrays of 16 KB, so a single callback
    // passes a megabyte.
    for (Mode mode : { HARSHEST, SMALL_LIMIT, GAME }) {
        for (const Shape& shape : shapes) {
            GameHarness h;
            if (mode == HARSHEST) {
                h.rt.SetInstructionBudget(0);
                h.rt.SetMemoryLimit(0);
                xtal::CollectHarshest(*xtal::GetVM(h.rt));
            } else if (mode == SMALL_LIMIT) {
                h.rt.SetInstructionBudget(0);
                h.rt.SetMemoryLimit(2u << 20);
            }
            xtal::Handle m = h.Load(std::string(common) + shape.source);
            ASSERT_TRUE(h.errors.empty()) << shape.name << ": " << h.errors[0].message;
            // Over a megabyte of garbage a callback: ordinary collections come inside them.
            if (mode != HARSHEST) {
                m.Member("SetSize").Call(h.rt.Int(70));
            }
            xtal::Handle r = m.Member("F").Call();
            EXPECT_TRUE(h.errors.empty()) << shape.name << " mode " << mode << ": " << (h.errors.empty() ? "" : h.errors[0].message);
            // Only the expected text's length is compared, so 'zip block_first' just checks that
            // the result starts with '('.
            EXPECT_EQ(r.ToBytes().substr(0, std::string(shape.expected).size()), shape.expected) << shape.name << " mode " << mode;
            EXPECT_EQ(m.Member("Ok").Call().ToBytes(), "[o1, 100]") << shape.name << " mode " << mode;
        }
    }
}

struct StressRecord {
    int32_t Count = 0;
};

// Builds the record in the instance memory the runtime provides, sized by DefineStressConstructor.
void ConstructStress(void* m)
{
    new (m) StressRecord();
}

void DestructStress(void* m)
{
    // Runs the destructor in place and does not free the memory.
    static_cast<StressRecord*>(m)->~StressRecord();
}

void DefineStressConstructor(xtal::ClassBuilder& b)
{
    b.Constructor(sizeof(StressRecord), ConstructStress, DestructStress);
}

void DefineStressMembers(xtal::ClassBuilder& b)
{
    // Exposes Count to scripts as an int at its offset within the record, so a script's write
    // lands in the host struct.
    b.Var("Count", xtal::VarInt, offsetof(StressRecord, Count));
}

const xtal::ClassSymbol kStressSymbol = { "Rec", DefineStressConstructor, DefineStressMembers };

// The library-wide stress script: what it sees is the same whether collections come
// before every allocation, at the game's limits or at a small limit, and nothing is
// read after it was freed (ASan).
TEST(XtalRuntime, LibraryStressSeesTheSameInEveryCollectionMode)
{
    std::string source = zvtest::ReadFile(zvtest::DataPath("script/stress_library.xtal"));
    // An empty text means the data file was not read, and the test stops there.
    ASSERT_FALSE(source.empty());
    enum Mode { PLAIN, HARSHEST, SMALL_LIMIT, GAME };
    std::string seen[4];
    for (Mode mode : { PLAIN, HARSHEST, SMALL_LIMIT, GAME }) {
        GameHarness h;
        // PLAIN and HARSHEST run with budget and limit at zero. SMALL_LIMIT has a zero budget and
        // a 2 MB limit. GAME has ten times the game's budget and the game's memory limit.
        h.rt.SetInstructionBudget(mode == GAME ? CMirqScript::kInstructionBudget * 10 : 0);
        h.rt.SetMemoryLimit(mode == SMALL_LIMIT ? 2u << 20 : (mode == GAME ? CMirqScript::kMemoryLimit : 0));
        if (mode == HARSHEST) {
            xtal::CollectHarshest(*xtal::GetVM(h.rt));
        }
        // Rec is defined in the library before the module is loaded, so the script can name it.
        h.rt.Define(h.rt.Lib(), "Rec", h.rt.Class(kStressSymbol));
        xtal::Handle m = h.Load(source, "stress_library.xtal");
        ASSERT_TRUE(h.errors.empty()) << h.errors[0].message;
        if (mode == SMALL_LIMIT || mode == GAME) {
            // Junk sizes differ by mode: 120 at the small limit and 400 at the game's. Junk later
            // returns twice the size in effect, which is 2 * 2 in PLAIN and HARSHEST.
            m.Member("SetJunk").Call(h.rt.Int(mode == GAME ? 400 : 120));
        }
        StressRecord record;
        // The record on this stack is lent to the script for Run and revoked right after. A Count
        // of 1 shows the script wrote through the wrapper into it.
        xtal::Handle lent = h.rt.WrapBorrowed(kStressSymbol, &record);
        seen[mode] = m.Member("Run").Call(lent).ToBytes();
        h.rt.Revoke(lent);
        EXPECT_TRUE(h.errors.empty()) << "mode " << mode << ": " << (h.errors.empty() ? "" : h.errors[0].message + " line " + std::to_string(h.errors[0].line));
        EXPECT_EQ(record.Count, 1) << "mode " << mode;
        EXPECT_EQ(m.Member("Junk").Call().ToInt(), 2 * (mode == SMALL_LIMIT ? 120 : (mode == GAME ? 400 : 2))) << "mode " << mode;
    }
    // Over 1000 bytes of output in PLAIN shows the script really ran, and every other mode must
    // print exactly the same.
    EXPECT_GT(seen[PLAIN].size(), 1000u);
    for (Mode mode : { HARSHEST, SMALL_LIMIT, GAME }) {
        EXPECT_EQ(seen[mode], seen[PLAIN]) << "mode " << mode;
    }
}

// A rest-array grown at the memory limit, after the named values left their registers:
// a module variable sized so that the growth lands on the limit, at every size near it.
TEST(XtalRuntime, NamedArgumentsSurviveACollectionAtTheLimit)
{
    GameHarness h;
    const size_t limit = 1u << 20;
    h.rt.SetMemoryLimit(limit);
    xtal::Handle m = h.Load(
        "keep: null;\n"
        "fun Fill(n){ keep = null; keep = Array(n); }\n"
        "fun F(n){ f: fun(a: 1, b: 2, c: 3, ...rest){ return c ~ \"!\"; }; return f(zz: 1, yy: 2, c: \"t\" ~ n.to_s); }\n"
        "fun Ok(){ return Array(100).size; }\n");
    ASSERT_TRUE(h.errors.empty());
    m.Member("Fill").Call(h.rt.Int(0));
    h.rt.CollectGarbage();
    // After keep is emptied and collected, room is how many Values still fit below the 1 MB limit.
    // The loop sizes keep to each of the 40 counts just below room, so F's rest-array growth meets
    // the limit at some of them.
    size_t room = (limit - xtal::GetVM(h.rt)->bytes) / sizeof(xtal::Value);
    int failures = 0;
    for (size_t n = room - 40; n < room; ++n) {
        h.errors.clear();
        m.Member("Fill").Call(h.rt.Int(static_cast<int32_t>(n)));
        xtal::Handle r = m.Member("F").Call(h.rt.Int(7));
        // Either it fits or it runs out of memory; never anything else.
        if (h.errors.empty()) {
            EXPECT_EQ(r.ToBytes(), "t7!") << n;
        } else {
            ++failures;
            EXPECT_NE(h.errors[0].message.find("out of memory"), std::string::npos) << n << ": " << h.errors[0].message;
        }
        m.Member("Fill").Call(h.rt.Int(0));
        EXPECT_EQ(m.Member("Ok").Call().ToInt(), 100) << n;
    }
    EXPECT_GT(failures, 0);   // the sizes reached the limit
}

// No host collects by hand: what a call left as garbage goes before the limit is reached.
TEST(XtalRuntime, MemoryRecoversWithoutAHandMadeCollection)
{
    GameHarness h;
    xtal::Handle m = h.Load(
        "keep: [];\n"
        "fun Grow(){ a: []; while(true){ a.push_back(Array(10000)); } }\n"
        "fun Little(){ return Array(2000).size; }\n"
        "fun Fill(){ for(i: 0; i < 30; ++i){ keep.push_back(Array(10000)); } }\n"
        "fun Churn(){ for(i: 0; i < 20; ++i){ g: Array(10000); } return 1; }\n"
        );
    // Grow fails on the limit. Each of the next twenty frames must still allocate Little's array,
    // so what Grow left is reclaimed without a call to CollectGarbage.
    EXPECT_TRUE(m.Member("Grow").Call().IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    for (int frame = 0; frame < 20; ++frame) {
        EXPECT_EQ(m.Member("Little").Call().ToInt(), 2000) << "frame " << frame;
    }
    // 70 MB alive, gathered over frames (no call makes more than a few MB of large blocks
    // within its budget), and garbage made on every frame.
    for (int frame = 0; frame < 15; ++frame) {
        m.Member("Fill").Call();
    }
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(m.Member("Churn").Call().ToInt(), 1) << "frame " << frame;
    }
    EXPECT_EQ(h.errors.size(), 1u) << h.errors.back().message;
    // Caught throws of a 1 KB text make garbage many times the limit; garbage made between
    // safe points goes before a large allocation gives out of memory.
    Harness small;
    small.rt.SetInstructionBudget(CMirqScript::kInstructionBudget);
    small.rt.SetMemoryLimit(2 << 20);
    xtal::Handle b = small.Load(
        "fun Throws(){ s: \"x\"; 10.times{ s ~= s; } for(i: 0; i < 30000; ++i){ try{ throw s; } catch(e){} } return 1; }\n"
        "fun Between(){ for(i: 0; i < 2; ++i){ x: Array(75000); x = null; y: Array(75000); y = null; } return 1; }");
    EXPECT_EQ(b.Member("Throws").Call().ToInt(), 1);
    EXPECT_EQ(b.Member("Between").Call().ToInt(), 1);
    EXPECT_TRUE(small.errors.empty()) << small.errors[0].message;
}

// Text built from many elements is charged what it appends, so a script that finishes is never cut.
TEST(XtalRuntime, LongTextFinishesWithinTheBudget)
{
    GameHarness h;
    xtal::Handle m = h.Load("fun ToS(){ return (0..<100000)[].to_s.size; } fun Join(){ return (0..<100000)[].join(\",\").size; }");
    // The digits of 0 to 99999 total 10*1 + 90*2 + 900*3 + 9000*4 + 90000*5 = 488890. to_s adds
    // two brackets and ', ' between each of the 99999 pairs; join adds one ',' per pair.
    EXPECT_EQ(m.Member("ToS").Call().ToInt(), 488890 + 2 + 2 * 99999);
    EXPECT_EQ(m.Member("Join").Call().ToInt(), 488890 + 99999);
    EXPECT_TRUE(h.errors.empty()) << h.errors[0].message;
}

TEST(XtalRuntime, MemoryGivenBackByShrinkingArraysAndMapsIsReusable)
{
    Harness h;
    h.rt.SetMemoryLimit(1 << 20);
    // Each pass grows and empties the same containers: what stays alive is small, what passes through is not.
    xtal::Handle m = h.Load(
        "fun Churn(){ a: []; m: [:];\n"
        "  for(i: 0; i < 20000; ++i){\n"
        "    a.push_back(i); a.push_back(i); a.push_front(i); a.insert(0, i); a.resize(6);\n"
        "    a.pop_front(); a.pop_back(); a.erase(0, 2); a.resize(1); a.clear();\n"
        "    m[i] = i; m[i + 1] = i; m.erase(i); m.clear();\n"
        "  }\n"
        "  return a.size + m.size; }\n"
        "fun Queue(){ q: [0]; for(i: 0; i < 100000; ++i){ q.push_back(i); q.pop_front(); } return q[0]; }\n");
    // Churn empties both containers on every pass, so 0 remains. Queue pushes i and pops the front
    // each pass, so after 100000 passes q holds only 99999.
    EXPECT_EQ(m.Member("Churn").Call().ToInt(), 0);
    EXPECT_EQ(m.Member("Queue").Call().ToInt(), 99999);
    EXPECT_TRUE(h.errors.empty()) << (h.errors.empty() ? "" : h.errors[0].message);
}

TEST(XtalRuntime, CallDepthLimitTurnsRecursionIntoAnError)
{
    Harness h;
    // Down has no base case, so only the call depth limit ends it, with one report; Ok runs
    // afterwards.
    xtal::Handle m = h.Load("fun Down(n){ return Down(n + 1); } fun Ok(){ return 2; }");
    EXPECT_TRUE(m.Member("Down").Call(h.rt.Int(0)).IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_NE(h.errors[0].message.find("call depth"), std::string::npos);
    EXPECT_EQ(m.Member("Ok").Call().ToInt(), 2);
}

TEST(XtalRuntime, WrappedHostFunctionsAreFoundByBareName)
{
    Harness h;
    xtal::Handle lib = h.rt.Lib();
    // Each wrapped function is defined in the library, so scripts reach it by bare name. println
    // already exists there, so defining it again returns false.
    EXPECT_TRUE(h.rt.Define(lib, "twice", h.rt.Function(Twice, "twice")));
    EXPECT_TRUE(h.rt.Define(lib, "sum2", h.rt.Function(Sum2, "sum2")));
    EXPECT_TRUE(h.rt.Define(lib, "negate", h.rt.Function(Negate, "negate")));
    EXPECT_FALSE(h.rt.Define(lib, "println", h.rt.Int(0)));
    xtal::Handle m = h.Load("println(twice(1.5), \" \", twice(2), \" \", sum2(1, 0.5), \" \", negate(4), \" \", negate(2.9));"
                            "fun Bad(){ return twice(\"x\"); }");
    // twice(1.5) gives 3, twice(2) 4, sum2(1, 0.5) 1.5, negate(4) -4, and negate(2.9) -2. The
    // float 2.9 loses its fraction on the way to the int parameter.
    EXPECT_EQ(h.out.text, "3 4 1.5 -4 -2\n");
    EXPECT_TRUE(m.Member("Bad").Call().IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_NE(h.errors[0].message.find("cannot convert String"), std::string::npos);
}

TEST(XtalRuntime, ConversionsForTheHost)
{
    Harness h;
    xtal::Handle m = h.Load("fun Get(k){ return [3, 2.75, -2.75, null, \"bytes\", [7, 8.5], true][k]; }");
    xtal::Handle f = m.Member("Get");
    struct Case {
        int index;
        int32_t asInt;
        float asFloat;
        const char* bytes;
    };
    // 2.75 and -2.75 drop their fraction toward zero. null and true give 0, 0.0 and empty bytes,
    // and only the string gives bytes.
    const Case cases[] = {
        { 0, 3, 3.0f, "" }, { 1, 2, 2.75f, "" }, { 2, -2, -2.75f, "" }, { 3, 0, 0.0f, "" },
        { 4, 0, 0.0f, "bytes" }, { 6, 0, 0.0f, "" },
    };
    for (const Case& c : cases) {
        xtal::Handle v = f.Call(h.rt.Int(c.index));
        EXPECT_EQ(v.ToInt(), c.asInt) << c.index;
        EXPECT_FLOAT_EQ(v.ToFloat(), c.asFloat) << c.index;
        EXPECT_EQ(v.ToBytes(), c.bytes) << c.index;
    }
    xtal::Handle arr = f.Call(h.rt.Int(5));
    EXPECT_EQ(arr.ArraySize(), 2);
    EXPECT_EQ(arr.At(0).ToInt(), 7);
    EXPECT_FLOAT_EQ(arr.At(1).ToFloat(), 8.5f);
    // At past the end of the two-element array gives null.
    EXPECT_TRUE(arr.At(2).IsNull());
    // Huge and non-numbers convert without undefined behaviour.
    xtal::Handle big = h.Load("fun Big(){ return 1.0e30; }").Member("Big").Call();
    // 1.0e30 is beyond int32 and is clamped to INT32_MAX.
    EXPECT_EQ(big.ToInt(), INT32_MAX);
}

// The host tells values apart by kind only: each script value maps to one.
TEST(XtalRuntime, EachValueShowsTheHostItsKind)
{
    Harness h;
    xtal::Handle m = h.Load(
        "class C { fun m(){} }\n"
        "fun Get(k){ return [null, undefined, false, true, 1, 1.5, \"s\", [], [:], Get, C, C(), C::m,\n"
        "    fiber{ yield 1; }, (1..2), print][k]; }\n");
    // The method taken as C::m and the library's print both count as functions. A fiber and a
    // range have no kind of their own and fall under KindOther.
    const xtal::Kind kinds[] = {
        xtal::KindNull, xtal::KindUndefined, xtal::KindFalse, xtal::KindTrue, xtal::KindInt,
        xtal::KindFloat, xtal::KindString, xtal::KindArray, xtal::KindMap, xtal::KindFunction,
        xtal::KindClass, xtal::KindObject, xtal::KindFunction, xtal::KindOther, xtal::KindOther,
        xtal::KindFunction,
    };
    xtal::Handle f = m.Member("Get");
    for (int k = 0; k < static_cast<int>(sizeof(kinds) / sizeof(kinds[0])); ++k) {
        EXPECT_EQ(f.Call(h.rt.Int(k)).Type(), kinds[k]) << k;
    }
    EXPECT_EQ(m.Type(), xtal::KindModule);
    EXPECT_EQ(xtal::Handle().Type(), xtal::KindNull);
    EXPECT_TRUE(h.errors.empty());
}

TEST(XtalRuntime, JapaneseMessagesAfterInstall)
{
    Harness h;
    // InstallMessages switches reports to the Japanese table, so the compile error's text is
    // searched for as Shift-JIS bytes.
    h.rt.InstallMessages();
    h.rt.CompileSource("x: 1 / ;", "j.xtal");
    ASSERT_EQ(h.errors.size(), 1u);
    // "予期しない" in Shift-JIS
    EXPECT_NE(h.errors[0].message.find("\x97\x5C\x8A\xFA\x82\xB5\x82\xC8\x82\xA2"), std::string::npos);
}

TEST(XtalRuntime, ShiftJisSourcePassesThroughUnchanged)
{
    Harness h;
    // "ソ表" has a backslash as each trail byte; a comment and a name use them too.
    std::string text = "\x83\x5C\x95\x5C";
    std::string src = "// " + text + "\n" + text + ": \"" + text + "\";\r\nprintln(" + text + ", \" \", " + text +
        ".length, \" \", " + text + ".size);\r\n";
    h.Load(src);
    EXPECT_TRUE(h.errors.empty()) << (h.errors.empty() ? "" : h.errors[0].message);
    // length counts the two characters; size counts the four bytes.
    EXPECT_EQ(h.out.text, text + " 2 4\n");
}

TEST(XtalRuntime, NestingLimitReachedByAModuleCallIsReportedAtTheCall)
{
    Harness h;
    xtal::Handle other = h.Load("x: 1;\ny: 2;\n", "other.xtal");
    // Every level enters the interpreter again from C++ (join calls to_s); the module call meets the limit first.
    xtal::Handle m = h.Load(
        "class R{ _n; _mod; initialize(_n, _mod){}\n"
        "  to_s(){\n"
        "    _mod();\n"
        "    return [R(_n + 1, _mod)].join(\"\");\n"
        "  }\n"
        "}\n"
        "fun Run(mod){ return R(0, mod).to_s(); }\n",
        "main.xtal");
    ASSERT_TRUE(h.errors.empty());
    EXPECT_TRUE(m.Member("Run").Call(other).IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].file, "main.xtal");
    EXPECT_EQ(h.errors[0].line, 3);
    EXPECT_NE(h.errors[0].message.find("call depth"), std::string::npos);
}

TEST(XtalRuntime, ErrorsInsideNestedHostCallsAreContained)
{
    Harness h;
    xtal::Handle m = h.Load("fun Inner(){ return [].front; } fun Outer(f){ return f(); }");
    xtal::Handle r = m.Member("Outer").Call(m.Member("Inner"));
    EXPECT_TRUE(r.IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].line, 1);
}

TEST(XtalRuntime, GarbageCollectedAtEverySafePointStaysSound)
{
    Harness h;
    // With both thresholds at zero, the collector runs at every safe point.
    xtal::GetVM(h.rt)->minThreshold = 0;
    xtal::GetVM(h.rt)->threshold = 0;
    xtal::Handle m = h.Load(
        "class P{ + _x: 0; _l: []; initialize(x){ _x = x; _l.push_back([x, \"s\" ~ x.to_s]); } }\n"
        "fun Run(){ t: 0; for(i: 0; i < 300; ++i){ p: P(i); f: || p; m: [\"k\": [p, f]]; t += m[\"k\"][1]().x; } return t; }\n"
        // Constant defaults only: the interpreter builds Q itself before running initialize.
        "class Q{ + _a: 1; _b: \"b\"; initialize(a){ _a = a ~ _b; } }\n"
        "fun RunQ(){ n: 0; for(i: 0; i < 300; ++i){ q: Q(\"a\"); n += q.a.length; } return n; }\n");
    // Run sums p.x through a closure stored in a map: 0 + 1 + ... + 299 = 44850. In RunQ, _a
    // becomes "ab", length 2, so 300 passes give 600.
    EXPECT_EQ(m.Member("Run").Call().ToInt(), 299 * 300 / 2);
    EXPECT_EQ(m.Member("RunQ").Call().ToInt(), 600);
    EXPECT_TRUE(h.errors.empty());
}

TEST(XtalRuntime, ExhaustedHostMemoryIsAScriptErrorAndTheRuntimeGoesOn)
{
    Harness h;
    xtal::Handle m = h.Load(
        "fun Direct(t, k){ try{ t.Fail(k); } catch(e){ return \"caught\"; } return \"no error\"; }\n"
        "class S{ _t; _k; initialize(_t, _k){} to_s(){ _t.Fail(_k); return \"s\"; } }\n"
        "fun Nested(t, k){ try{ return [S(t, k)].join(\"\"); } catch(e){ return \"caught\"; } }\n"
        "fun Ok(){ try{ throw \"t\"; } catch(e){ return e.message; } }\n",
        "oom.xtal");
    int dummy = 0;
    xtal::Handle failing = h.rt.WrapBorrowed(kFailingSymbol, &dummy);
    struct Case {
        const char* function;
        int kind;
        int line;
    };
    const Case cases[] = { { "Direct", 1, 1 }, { "Direct", 2, 1 }, { "Nested", 1, 2 }, { "Nested", 2, 2 } };
    for (const Case& c : cases) {
        h.errors.clear();
        xtal::Handle args[] = { failing, h.rt.Int(c.kind) };
        EXPECT_TRUE(h.rt.Call(m.Member(c.function), args, 2).IsNull()) << c.function << " " << c.kind;
        ASSERT_EQ(h.errors.size(), 1u) << c.function << " " << c.kind;
        EXPECT_EQ(h.errors[0].file, "oom.xtal");
        EXPECT_EQ(h.errors[0].line, c.line) << c.function << " " << c.kind;
        EXPECT_NE(h.errors[0].message.find("out of memory"), std::string::npos) << h.errors[0].message;
        // No handler or frame of the failed call is left behind.
        EXPECT_EQ(m.Member("Ok").Call().ToBytes(), "t");
        EXPECT_EQ(h.errors.size(), 1u);
    }
    // After all four calls, no frame, handler or native nesting from the failed calls remains.
    EXPECT_EQ(xtal::GetVM(h.rt)->nframes, 0);
    EXPECT_TRUE(xtal::GetVM(h.rt)->handlers.empty());
    EXPECT_EQ(xtal::GetVM(h.rt)->nativeDepth, 0);

    ExhaustedChCode chcode;
    xtal::Setting setting = h.MakeSetting();
    setting.chCodeLib = &chcode;
    xtal::Runtime rt(setting);
    rt.SetErrorHandler(Harness::OnError, &h);
    h.errors.clear();
    EXPECT_FALSE(rt.CompileSource("x: 1;\ny@", "lexed.xtal"));
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].file, "lexed.xtal");
    EXPECT_NE(h.errors[0].message.find("out of memory"), std::string::npos) << h.errors[0].message;
    xtal::Handle ok = rt.CompileSource("fun f(){ return 4; }", "ok.xtal");
    ASSERT_TRUE(ok);
    rt.Call(ok);
    EXPECT_EQ(ok.Member("f").Call().ToInt(), 4);
}

TEST(XtalRuntime, ADepthLimitInsideNestedHostCallsNamesFileAndLine)
{
    Harness h;
    // Script, game object, script again, game object again... until the nesting limit.
    xtal::Handle m = h.Load(
        "fun Outer(r){\n"
        "    return r.Back();\n"
        "}\n"
        "fun Arity(a){ return a; }\n",
        "nest.xtal");
    int dummy = 0;
    g_callback = m.Member("Outer");
    g_callbackArg = h.rt.WrapBorrowed(kFailingSymbol, &dummy);
    h.rt.Call(g_callback, g_callbackArg);
    ASSERT_FALSE(h.errors.empty());
    EXPECT_EQ(h.errors[0].file, "nest.xtal");
    EXPECT_EQ(h.errors[0].line, 2);
    EXPECT_NE(h.errors[0].message.find("call depth"), std::string::npos) << h.errors[0].message;
    // A wrong call from the host names the function it called.
    h.errors.clear();
    g_callback = m.Member("Arity");
    g_callbackArg = xtal::Handle();
    h.rt.Call(g_callback);
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].file, "nest.xtal");
    EXPECT_EQ(h.errors[0].line, 4);
    // Both globals are released before this test's runtime shuts down.
    g_callback.Release();
    g_callbackArg.Release();
}

TEST(XtalRuntime, AModuleSavedWithAByteOrderMarkRuns)
{
    Harness h;
    // The lexer passes over the byte order mark, so count keeps its name and Update finds it.
    xtal::Handle m = h.Load("\xEF\xBB\xBF" "count: 2;\nfun Update(){ return count; }\n", "bom.xtal");
    ASSERT_TRUE(m);
    EXPECT_TRUE(h.errors.empty()) << h.errors[0].message;
    EXPECT_EQ(m.Member("Update").Call().ToInt(), 2);
    EXPECT_TRUE(m.Member("count"));
}

TEST(XtalRuntime, AFiberGoesOnFromOneHostCallToTheNext)
{
    Harness h;
    xtal::Handle m = h.Load(
        "script: fiber{\n"
        "    3.times{ yield \"move\"; }\n"
        "    yield \"fire\";\n"
        "    2.times{ yield \"wait\"; }\n"
        "};\n"
        "fun Update(){ return script(); }\n"
        "bad: fiber{ yield 1; return [].front; };\n"
        "fun Bad(){ return bad(); }\n",
        "scene.xtal");
    std::string seen;
    // The fiber yields three moves, a fire and two waits. Frames 7 and 8 find it ended, get
    // undefined and record '-'.
    for (int frame = 0; frame < 8; ++frame) {
        xtal::Handle r = m.Member("Update").Call();
        seen += r.IsUndefined() ? std::string("-") : r.ToBytes();
        seen += " ";
        // a collection between frames keeps the suspended fiber's state
        h.rt.CollectGarbage();
    }
    EXPECT_EQ(seen, "move move move fire wait wait - - ");
    // The host can resume a fiber itself.
    xtal::Handle fiber = m.Member("bad");
    EXPECT_EQ(h.rt.Call(fiber).ToInt(), 1);
    EXPECT_TRUE(h.errors.empty());
    // A fiber that raises ends the call with a script error; the caller's state is sound.
    EXPECT_TRUE(m.Member("Bad").Call().IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].file, "scene.xtal");
    EXPECT_EQ(h.errors[0].line, 7);
    EXPECT_EQ(xtal::GetVM(h.rt)->nframes, 0);
    EXPECT_TRUE(xtal::GetVM(h.rt)->handlers.empty());
    EXPECT_EQ(xtal::GetVM(h.rt)->fiber, nullptr);
    EXPECT_TRUE(m.Member("Bad").Call().IsUndefined()) << "an ended fiber gives undefined";
    EXPECT_EQ(h.errors.size(), 1u);
}

TEST(XtalRuntime, TextIsSplitAndReplacedOnCharacterBoundaries)
{
    Harness h;
    // "ソ" has a backslash as its trail byte: splitting at a backslash leaves it whole.
    std::string so = "\x83\x5C";
    // Splitting 'a', the two-byte character, 'b', a backslash and 'c' at backslashes gives 2
    // parts. gsub finds no backslash in the doubled character, whose length stays 2.
    h.Load("println(\"a" + so + "b\\\\c\".split(\"\\\\\").size, \" \", \"" + so + so + "\".gsub(\"\\\\\", \"x\").length);");
    EXPECT_TRUE(h.errors.empty()) << (h.errors.empty() ? "" : h.errors[0].message);
    EXPECT_EQ(h.out.text, "2 2\n");
}

TEST(XtalRuntime, EveryMessageHasItsTextInBothLanguages)
{
    // Each id below MSG_COUNT must have a non-null entry in both tables.
    for (int id = 0; id < xtal::MSG_COUNT; ++id) {
        EXPECT_NE(xtal::kMessagesEnglish[id], nullptr) << id;
        EXPECT_NE(xtal::kMessagesJapanese[id], nullptr) << id;
    }
}

TEST(XtalRuntime, AssertionsCanBeTurnedOff)
{
    Harness h;
    xtal::Handle m = h.Load("fun Check(){ assert 1 == 2, \"no\"; return 3; }");
    EXPECT_TRUE(m.Member("Check").Call().IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_NE(h.errors[0].message.find("assertion failed: no"), std::string::npos);
    // With assertions off, the assert is skipped: Check returns 3 and no new report is made.
    h.rt.SetAssertions(false);
    EXPECT_EQ(m.Member("Check").Call().ToInt(), 3);
    EXPECT_EQ(h.errors.size(), 1u);
}

// Every library routine charges the work it does: called over and over with the largest
// inputs the game's limits allow, under the game's budget, each ends its call with a result
// or an error in about the time an endless empty loop takes. The routines come from the
// runtime's own tables, so one added without an input here fails the test.
#include "MirqScript.h"
#include "XtalTestSupport.h"
#include "xvm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

using xtaltest::GameHarness;
using xtaltest::OnThread;

namespace {


const size_t kThreadStack = 1 << 20;

#if defined(__SANITIZE_ADDRESS__)
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif

// The largest text and array: what two copies and the work between them leave room for
// under the memory limit. Smaller under the sanitizers, which only show what is reached.
const size_t kTextBytes = kSanitized ? (4u << 20) : (32u << 20);
const size_t kArrayItems = kSanitized ? (1u << 16) : (1u << 21);
const size_t kMapEntries = kSanitized ? (1u << 12) : (1u << 16);
const double kCapMilliseconds = 100.0;
// The cap holds in the optimised native build (tools/test.d/xtal_release.sh), the game's
// runtime as measured; elsewhere the calls must end all the same, and the slowest are
// printed. Under Wine each large block goes back to the system and comes again, and a
// call's time is mostly that.
#if defined(NDEBUG) && !defined(_WIN32)
const bool kTimed = !kSanitized;
#else
const bool kTimed = false;
#endif

// The C library hands each large block back to the kernel when it is freed, and on a virtual
// machine the first touch of a page costs a hundred times its copy: the times would measure
// that, not the runtime. Freed memory stays in the process, as in a game's heap after its
// first frames, and what the largest inputs need is touched once before any is timed.
void KeepTheHeapWarm()
{
#if defined(__GLIBC__)
    static bool warm = false;
    if (warm || kSanitized) {
        return;
    }
    warm = true;
    mallopt(M_ARENA_MAX, 1);   // the runs' threads too
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const size_t bytes = 4 * CMirqScript::kMemoryLimit;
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

std::string Sized(const char* text)
{
    std::string s = text;
    for (auto [name, value] : { std::pair<const char*, size_t>{ "TEXT", kTextBytes }, { "ITEMS", kArrayItems },
             { "ENTRIES", kMapEntries } }) {
        for (size_t at; (at = s.find(name)) != std::string::npos;) {
            s.replace(at, std::strlen(name), std::to_string(value));
        }
    }
    return s;
}

// What every input is made of, at the top of each module (a call of its own).
std::string Prelude()
{
    std::string many = "fun Many(){ return 0";
    for (int i = 1; i < 100; ++i) {
        many += ", " + std::to_string(i);
    }
    return "fun Repeated(s, bytes){ while(s.size < bytes){ s ~= s; } return s; }\n"
        "fun Text(bytes){ return Repeated(\"0123456789abcdef\", bytes); }\n"
        "fun Digits(bytes){ return Repeated(\"1234567890123456\", bytes); }\n"
        "fun Deep(){ a: [\"x\"]; 28.times{ a = [a, a]; } return a; }\n"
        "fun Entries(n){ m: [:]; for(i: 0; i < n; ++i){ m[i] = i; } return m; }\n"
        "fun Rest(...rest){ return rest; }\n" + many + "; }\n"
        "class Endless(Iterable){ block_first(){ return this, 1; } block_next(){ return this, 1; } }\n"
        "fun Ok(){ return [1, 2].map(|x| x * 2)[1]; }\n";
}

int PreludeLines()
{
    std::string p = Prelude();
    return static_cast<int>(std::count(p.begin(), p.end(), '\n'));
}

struct Input {
    const char* name;    // as BuiltinNames gives it
    const char* setup;   // the module's globals
    const char* call;    // repeated until the call ends
};

// Routines of one class or module, each with its largest input.
const Input kInputs[] = {
    { "Any::to_s", "d: Deep();", "d.to_s" },
    { "Any::p", "t: Text(TEXT);", "t.p" },
    { "Any::class", "t: Text(TEXT);", "t.class" },
    { "Int::to_i", "", "7.to_i" },
    { "Int::to_f", "", "7.to_f" },
    { "Int::times", "", "(1 << 30).times.to_a" },
    { "Int::abs", "", "(-7).abs" },
    { "Float::to_i", "", "1.5.to_i" },
    { "Float::to_f", "", "1.5.to_f" },
    { "Float::abs", "", "(-1.5).abs" },
    { "String::length", "t: Text(TEXT);", "t.length" },
    { "String::size", "t: Text(TEXT);", "t.size" },
    { "String::to_i", "t: Digits(TEXT);", "t.to_i" },
    { "String::to_f", "t: Digits(TEXT);", "t.to_f" },
    { "String::is_empty", "t: Text(TEXT);", "t.is_empty" },
    { "String::split", "t: Text(TEXT);", "t.split(\"0123456789abcdef!\"); t.split(\"\")" },
    { "String::sub", "t: Text(TEXT);", "t.sub(\"0123456789abcdef!\", t)" },
    { "String::gsub", "t: Text(TEXT);", "t.gsub(\"f\", \"ff\")" },
    { "Array()", "", "Array(ITEMS * 8)" },
    { "Array::size", "a: Array(ITEMS);", "a.size" },
    { "Array::length", "a: Array(ITEMS);", "a.length" },
    { "Array::push_back", "a: Array(ITEMS);", "a.push_back(a)" },
    { "Array::pop_back", "a: Array(ITEMS);", "a.pop_back()" },
    { "Array::push_front", "a: Array(ITEMS);", "a.push_front(a)" },
    { "Array::pop_front", "a: Array(ITEMS);", "a.pop_front()" },
    { "Array::front", "a: Array(ITEMS);", "a.front" },
    { "Array::back", "a: Array(ITEMS);", "a.back" },
    { "Array::insert", "a: Array(ITEMS);", "a.insert(1, a)" },
    { "Array::erase", "a: Array(ITEMS);", "a.erase(0, 1)" },
    { "Array::clear", "a: Array(ITEMS);", "a.clear()" },
    { "Array::resize", "a: Array(ITEMS);", "a.resize(a.size * 2)" },
    { "Array::is_empty", "a: Array(ITEMS);", "a.is_empty" },
    { "Array::clone", "a: Array(ITEMS);", "a.clone" },
    { "Array::each", "a: Array(ITEMS);", "a.each" },
    { "Array::reverse", "a: Array(ITEMS);", "a.reverse" },
    { "Array::slice", "a: Array(ITEMS);", "a.slice(0)" },
    { "Map()", "", "Map()" },
    { "Map::size", "m: Entries(ENTRIES);", "m.size" },
    { "Map::length", "m: Entries(ENTRIES);", "m.length" },
    { "Map::erase", "m: Entries(ENTRIES);", "m.erase(7)" },
    { "Map::clear", "m: Entries(ENTRIES);", "m.clear()" },
    { "Map::is_empty", "m: Entries(ENTRIES);", "m.is_empty" },
    { "Map::clone", "m: Entries(ENTRIES);", "m.clone" },
    { "Map::insert", "m: Entries(ENTRIES); t: Text(TEXT);", "m.insert(t, t)" },
    { "Map::each", "m: Entries(ENTRIES);", "m.each.to_a" },
    { "Map::pairs", "m: Entries(ENTRIES);", "m.pairs.to_a" },
    { "Map::keys", "m: Entries(ENTRIES);", "m.keys.to_a" },
    { "Map::values", "m: Entries(ENTRIES);", "m.values.to_a" },
    { "Iterator::block_first", "r: Array(ITEMS).each;", "r.block_first()" },
    { "Iterator::block_next", "r: Array(ITEMS).each;", "r.block_next()" },
    { "Range::begin", "r: Text(TEXT)..\"z\";", "r.begin" },
    { "Range::end", "r: 0..(1 << 30);", "r.end" },
    { "Range::is_left_closed", "r: 0..(1 << 30);", "r.is_left_closed" },
    { "Range::is_right_closed", "r: 0..(1 << 30);", "r.is_right_closed" },
    { "Arguments::length", "r: Rest(...Array(200));", "r.length" },
    { "Arguments::size", "r: Rest(...Array(200));", "r.size" },
    { "Fiber::is_alive", "f: fiber{ while(true){ yield 1; } };", "f.is_alive" },
    { "Fiber::reset", "f: fiber{ while(true){ yield 1; } };", "f(); f.reset" },
    { "Fiber::halt", "f: fiber{ while(true){ yield 1; } };", "f(); f.halt" },
    { "Exception::initialize", "t: Text(TEXT);", "Exception(t)" },
    { "Exception::message", "e: Exception(Text(TEXT));", "e.message" },
    { "Exception::line", "e: Exception(Text(TEXT));", "e.line" },
    { "Exception::to_s", "e: Exception(Text(TEXT));", "e.to_s" },
    { "print", "t: Text(TEXT);", "print(t, t)" },
    { "println", "d: Deep();", "println(d)" },
    { "printf", "t: Text(TEXT) ~ \"%s%d\";", "printf(t, t, 1)" },
    { "math::sin", "", "math::sin(1.0)" },
    { "math::cos", "", "math::cos(1.0)" },
    { "math::tan", "", "math::tan(1.0)" },
    { "math::asin", "", "math::asin(0.5)" },
    { "math::acos", "", "math::acos(0.5)" },
    { "math::atan", "", "math::atan(1.0)" },
    { "math::atan2", "", "math::atan2(1.0, 2.0)" },
    { "math::sqrt", "", "math::sqrt(2.0)" },
    { "math::pow", "", "math::pow(2.0, 100.0)" },
    { "math::exp", "", "math::exp(2.0)" },
    { "math::log", "", "math::log(2.0)" },
    { "math::floor", "", "math::floor(2.5)" },
    { "math::ceil", "", "math::ceil(2.5)" },
    { "math::abs", "", "math::abs(-2)" },
    { "math::min", "", "math::min(1, 2.0)" },
    { "math::max", "", "math::max(1, 2.0)" },
};

// What every iterable shares, called on the largest of each kind of iterable (r).
const Input kIterableReceivers[] = {
    { "Iterator", "r: Array(ITEMS).each;", "" },
    { "Array", "r: Array(ITEMS);", "" },
    { "Map", "r: Entries(ENTRIES);", "" },
    { "Range", "r: 0..(1 << 30);", "" },
    { "Fiber", "r: fiber{ while(true){ yield 1; } };", "" },
    { "String", "r: Text(TEXT);", "" },
    { "Values", "r: Many();", "" },
    { "Arguments", "r: Rest(...Array(200));", "" },
    { "Iterable", "r: Endless();", "" },
};

const Input kIterableCalls[] = {
    { "each", "", "r.each" },
    { "map", "", "r.map(|v| v).to_a" },
    { "collect", "", "r.collect(|v| v).to_a" },
    { "select", "", "r.select(|v| true).to_a" },
    { "filter", "", "r.filter(|v| true).to_a" },
    { "with_index", "", "r.with_index(1).to_a" },
    { "take", "", "r.take(1 << 30).to_a" },
    { "zip", "", "r.zip(r).to_a" },
    { "find", "", "r.find(|v| false)" },
    { "inject", "", "r.inject(0, |s, v| s)" },
    { "max_element", "", "r.max_element(|a, b| false)" },
    { "min_element", "", "r.min_element(|a, b| a < b)" },
    { "to_a", "", "r.to_a" },
    { "to_m", "", "r.to_m" },
    { "join", "", "r.join(\", \")" },
};

struct Source {
    std::string setup;
    std::string call;
};

// The input for one routine: its own, or what every iterable shares on its class's receiver.
bool InputFor(const std::string& name, Source& out)
{
    for (const Input& in : kInputs) {
        if (name == in.name) {
            out = { in.setup, in.call };
            return true;
        }
    }
    size_t colons = name.find("::");
    if (colons == std::string::npos) {
        return false;
    }
    for (const Input& r : kIterableReceivers) {
        for (const Input& c : kIterableCalls) {
            if (name.compare(0, colons, r.name) == 0 && colons == std::strlen(r.name) && name.substr(colons + 2) == c.name) {
                out = { r.setup, c.call };
                return true;
            }
        }
    }
    return false;
}

struct Timed {
    std::string name;
    double milliseconds = 0;
    std::string error;
};

// Loads the input, then calls the routine until the call ends, on a 1 MB thread.
Timed RunInput(const std::string& name, const Source& s)
{
    Timed t;
    t.name = name;
    OnThread(kThreadStack, [&] {
        GameHarness g;
        g.out.keep = false;
        std::string source = Prelude() + Sized(s.setup.c_str()) + "\nfun F(){\n  while(true){\n    " +
            Sized(s.call.c_str()) + ";\n  }\n}\n";
        xtal::Handle m = g.Load(source, "charges.xtal");
        ASSERT_TRUE(m && g.errors.empty()) << name << ": " << (g.errors.empty() ? "no module" : g.errors[0].message);
        auto start = std::chrono::steady_clock::now();
        m.Member("F").Call();
        t.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(g.errors.size(), 1u) << name;
        t.error = g.errors[0].message;
        // at the call, or in a callback of it
        EXPECT_EQ(g.errors[0].file, "charges.xtal") << name;
        EXPECT_GT(g.errors[0].line, 0) << name << ": " << t.error;
        EXPECT_EQ(m.Member("Ok").Call().ToInt(), 4) << name;
    });
    return t;
}

// A run over the cap runs twice more and the fastest counts: other work on the machine may
// take the processor for a while, but a routine that is not charged is slow every time.
template <typename Run>
Timed Fastest(const Run& run)
{
    Timed best = run();
    for (int i = 0; i < 2 && kTimed && best.milliseconds >= kCapMilliseconds; ++i) {
        Timed again = run();
        if (again.milliseconds < best.milliseconds) {
            best = again;
        }
    }
    return best;
}

void PrintSlowest(std::vector<Timed> runs, size_t n)
{
    std::sort(runs.begin(), runs.end(), [](const Timed& a, const Timed& b) { return a.milliseconds > b.milliseconds; });
    for (size_t i = 0; i < runs.size() && i < n; ++i) {
        std::printf("%8.1f ms  %s: %s\n", runs[i].milliseconds, runs[i].name.c_str(), runs[i].error.substr(0, 60).c_str());
    }
}

TEST(XtalCharges, EveryBuiltinEndsItsCallInTimeOnItsLargestInput)
{
    KeepTheHeapWarm();
    GameHarness g;
    std::vector<std::string> names = xtal::BuiltinNames(*xtal::GetVM(g.rt));
    ASSERT_FALSE(names.empty());
    std::set<std::string> installed(names.begin(), names.end());
    for (const Input& in : kInputs) {
        EXPECT_TRUE(installed.count(in.name)) << in.name << " has an input but is no builtin";
    }
    std::vector<Timed> runs;
    for (const std::string& name : names) {
        Source s;
        if (!InputFor(name, s)) {
            ADD_FAILURE() << name << " has no input here";
            continue;
        }
        Timed t = Fastest([&] { return RunInput(name, s); });
        if (kTimed) {
            EXPECT_LT(t.milliseconds, kCapMilliseconds) << name << ": " << t.error;
        }
        runs.push_back(t);
    }
    PrintSlowest(runs, 8);
}

// Shapes that once ran for seconds in one call, or that cost the most on an input smaller
// than the largest: each ends with the budget's error (or its own), at its line, in time,
// and the runtime goes on.
struct Shape {
    const char* name;
    const char* source;   // fun F()
    int line;
    const char* error;    // in the message
};

const Shape kShapes[] = {
    { "a long format's literal text before a directive without a value, caught over and over",
        "t: Text(16 << 20) ~ \"%d\";\nfun F(){\n  while(true){ try{ t(); } catch(e){} }\n}\n", 3, "instruction budget" },
    { "a named directive over and over, its value empty",
        "t: \"%(0)s%(k)s\";\n21.times{ t = t ~ t; }\nfun F(){\n  return t(\"\", k: \"\");\n}\n", 4, "instruction budget" },
    { "a directive whose flags go on and on",
        "t: \"%\" ~ Repeated(\"-\", 16 << 20) ~ \"d\";\nfun F(){\n  while(true){ try{ t(1); } catch(e){} }\n}\n", 3,
        "instruction budget" },
    { "a directive whose name is never closed",
        "t: \"%(\" ~ Text(16 << 20);\nfun F(){\n  while(true){ try{ t(1); } catch(e){} }\n}\n", 3, "instruction budget" },
    { "to_i of a long numeral",
        "t: Digits(16 << 20);\nfun F(){\n  while(true){ t.to_i; }\n}\n", 3, "instruction budget" },
    { "to_f of a long numeral",
        "t: \"0.\" ~ Digits(16 << 20);\nfun F(){\n  while(true){ t.to_f; }\n}\n", 3, "instruction budget" },
    { "print of a long text",
        "t: Text(16 << 20);\nfun F(){\n  while(true){ print(t); }\n}\n", 3, "instruction budget" },
    { "println of a long text",
        "t: Text(16 << 20);\nfun F(){\n  while(true){ println(t, t); }\n}\n", 3, "instruction budget" },
    { "a text split into its characters over and over, each a new text",
        "t: Text(1 << 16);\nfun F(){\n  while(true){ t.split(\"\"); }\n}\n", 3, "instruction budget" },
    { "an uncaught array that shares its parts",
        "fun F(){\n  a: [1];\n  28.times{ a = [a, a]; }\n  throw a;\n}\n", 4, "uncaught" },
    { "an uncaught array that holds a long text",
        "t: Text(16 << 20);\nfun F(){\n  throw [t];\n}\n", 3, "uncaught [0123456789abcdef" },
};

Timed RunShape(const Shape& s)
{
    Timed t;
    t.name = s.name;
    OnThread(kThreadStack, [&] {
        GameHarness g;
        g.out.keep = false;
        xtal::Handle m = g.Load(Prelude() + s.source, "shape.xtal");
        ASSERT_TRUE(m && g.errors.empty()) << s.name << ": " << (g.errors.empty() ? "no module" : g.errors[0].message);
        auto start = std::chrono::steady_clock::now();
        m.Member("F").Call();
        t.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(g.errors.size(), 1u) << s.name;
        const xtal::ErrorInfo& e = g.errors[0];
        t.error = e.message;
        EXPECT_EQ(e.file, "shape.xtal") << s.name;
        EXPECT_EQ(e.line, PreludeLines() + s.line) << s.name;
        EXPECT_NE(e.message.find(s.error), std::string::npos) << s.name << ": " << e.message.substr(0, 200);
        EXPECT_LT(e.message.size(), 2048u) << s.name;
        EXPECT_EQ(m.Member("Ok").Call().ToInt(), 4) << s.name;
    });
    return t;
}

TEST(XtalCharges, LongTextsAndThrownValuesEndTheirCallInTime)
{
    KeepTheHeapWarm();
    std::vector<Timed> runs;
    for (const Shape& s : kShapes) {
        Timed t = Fastest([&] { return RunShape(s); });
        if (kTimed) {
            EXPECT_LT(t.milliseconds, kCapMilliseconds) << s.name << ": " << t.error;
        }
        runs.push_back(t);
    }
    PrintSlowest(runs, runs.size());
}

} // namespace

// Maps whose keys crowd into one run of slots and classes derived very deep: under the
// game's limits, on a thread with a 1 MB stack, each call ends with its result or with an
// error at the script's line, and the runtime goes on.
#include "MirqScript.h"
#include "XtalTestSupport.h"
#include "xvm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

using xtaltest::ExpectRun;
using xtaltest::GameHarness;
using xtaltest::Harness;
using xtaltest::OnThread;
using xtaltest::ReadRun;
using xtaltest::RunOutcome;

namespace {

const size_t kThreadStack = 1 << 20;

// The key whose mixed hash is h: the map's mixer of Int keys run backwards.
uint32_t Unmix(uint32_t h)
{
    h = (h >> 16) | (h << 16);
    uint32_t k = h * 0x0E8B2F51u;
    return k ^ (k >> 16);
}

// Keys that all land on the first slot of any index up to 65536 slots.
std::string CrowdedKeys(int n)
{
    std::string out = "keys: [";
    for (int j = 1; j <= n; ++j) {
        out += std::to_string(static_cast<int32_t>(Unmix(static_cast<uint32_t>(j) << 16))) + ", ";
    }
    return out + "];\n";
}

const char* const kNaN = "fun NaN(){ big: 1.0e30 * 1.0e30; return big - big; }\n";
const char* const kRoot = "class Root{ _v: 3; v(){ return _v + _v; } set(x){ _v = x; return this; } }\n"
                          "fun Deep(n){ c: Root; n.times{ c = class(c){}; } return c; }\n";

struct Shape {
    const char* name;
    std::string source;     // Run() shows the shape, on line 1 of its own
    int line;               // where its error is, 0: no error
    const char* expected;   // in the error's message, or Run's result as text
};

std::vector<Shape> Shapes()
{
    return {
        { "Int keys, multiples of 2^15, and a missing one looked up",
            "fun Run(){ m: [:]; 16384.times{ |i| m[i * 32768] = i; } n: 0; 20000.times{ if(m[-32768] === undefined){ n++; } } return n + m.size; }\n",
            0, "36384" },
        { "Int keys, multiples of 2^17, and a missing one looked up",
            "fun Run(){ m: [:]; 16384.times{ |i| m[i * 131072] = i; } n: 0; 20000.times{ if(m[-131072] === undefined){ n++; } } return n + m.size; }\n",
            0, "36384" },
        { "Float keys that are whole numbers",
            "fun Run(){ m: [:]; 16384.times{ |i| m[i * 1024.0] = i; } return m[1024.0 * 77] + m.size; }\n", 0, "16461" },
        { "keys whose mixed hashes share their low bits",
            "fun Run(){ m: [:]; keys.each{ |k| m[k] = 1; } return m.size; }\n" + CrowdedKeys(4096), 1, "instruction budget" },
        { "NaN keys set again and again",
            std::string("fun Run(){ m: [:]; 100000.times{ |i| m[NaN()] = i; } return m.size; }\n") + kNaN, 1,
            "map key cannot be NaN" },
        { "NaN set through a map literal",
            std::string("fun Run(){ m: [1: 2, NaN(): 3]; return m.size; }\n") + kNaN, 1, "map key cannot be NaN" },
        { "NaN looked up, erased and asked for",
            std::string("fun Run(){ m: [1: 2]; n: NaN(); m.erase(n); return \"%s %s %d\"(m[n], n in m, m.size); }\n") + kNaN,
            0, "undefined false 1" },
        { "a class chain 5000 deep",
            "fun Run(){ c: class{}; 5000.times{ c = class(c){}; } return 1; }\n", 1, "classes derived too deeply" },
        { "classes at the depth bound made without end",
            std::string("fun Run(){ c: Deep(98); while(true){ d: class(c){}; } }\n") + kRoot, 1, "instruction budget" },
        { "a class at the depth bound with several bases",
            std::string("fun Run(){ c: Deep(98); d: class(c, class{ _w: 5; w(){ return _w; } }){}; o: d(); return o.v + o.w; }\n") + kRoot,
            0, "11" },
        { "instance variables read through the deepest chain",
            std::string("fun Run(){ o: Deep(99)(); n: 0; 1000.times{ n += o.v; } return n; }\n") + kRoot, 0, "6000" },
        { "instance variables of two subclasses read in turn",
            std::string("fun Run(){ a: Deep(99)().set(1); b: Deep(50)().set(2); n: 0; 1000.times{ n += a.v + b.v; } return n; }\n") + kRoot,
            0, "6000" },
        { "instance variables read through the deepest chain without end",
            std::string("fun Run(){ o: Deep(99)(); while(true){ o.v; } }\n") + kRoot, 1, "instruction budget" },
    };
}

RunOutcome RunShape(const Shape& s)
{
    RunOutcome o;
    GameHarness h;
    xtal::Handle m = h.Load(s.source + "fun Ok(){ m: [1: 2]; return m[1] * 5; }\n", "shape.xtal");
    if (!m || !h.errors.empty()) {
        o.error = h.errors.empty() ? "no module" : h.errors[0].message;
        return o;
    }
    ReadRun(h, m, m.Member("Run").Call(), o);
    return o;
}

TEST(XtalCrowding, EachShapeEndsWithItsResultOrAnErrorAtItsLine)
{
    for (const Shape& s : Shapes()) {
        RunOutcome o;
        OnThread(kThreadStack, [&] { o = RunShape(s); });
        ExpectRun(o, s.name, s.line, s.expected, "10");
    }
}

// What a class holds is on the heap's count: kept classes run into the memory limit.
TEST(XtalCrowding, ClassesAreCountedAgainstTheMemoryLimit)
{
    OnThread(kThreadStack, [] {
        Harness h;
        h.rt.SetInstructionBudget(CMirqScript::kInstructionBudget);
        xtal::Handle m = h.Load(std::string(kRoot) + "fun Keep(n){ c: Deep(98); a: []; n.times{ a.push_back(class(c){}); } return a; }\n");
        ASSERT_TRUE(m);
        size_t before = xtal::GetVM(h.rt)->bytes;
        xtal::Handle kept = m.Member("Keep").Call(h.rt.Int(100));
        ASSERT_TRUE(h.errors.empty()) << h.errors[0].message;
        // Each of the hundred lists its hundred ancestors.
        EXPECT_GT(xtal::GetVM(h.rt)->bytes - before, 100 * 100 * sizeof(void*));
        h.rt.SetMemoryLimit(4 << 20);
        m.Member("Keep").Call(h.rt.Int(100000));
        ASSERT_EQ(h.errors.size(), 1u);
        EXPECT_NE(h.errors[0].message.find("out of memory"), std::string::npos) << h.errors[0].message;
    });
}

} // namespace

// The host interface never throws: near the memory limit, past the host's reserve and with
// a call it cannot make, each entry reports the error and gives what says it failed; the
// runtime goes on once the memory is back.
#include "XtalTestSupport.h"
#include "xvm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using xtaltest::Harness;

namespace {

const size_t kLimit = 1 << 20;

struct Record {
    int32_t hits = 0;
};

xtal::Result Hit(xtal::Runtime&, void* record, xtal::Args&)
{
    return xtal::Result::Int(++static_cast<Record*>(record)->hits);
}

void RecordMembers(xtal::ClassBuilder& b)
{
    b.Method("Hit", Hit, 0);
}

// Many members, so that making the class takes many allocations.
void WideMembers(xtal::ClassBuilder& b)
{
    static std::vector<std::string> names;
    if (names.empty()) {
        for (int i = 0; i < 200; ++i) {
            names.push_back("Member" + std::to_string(i));
        }
    }
    for (const std::string& n : names) {
        b.Method(n.c_str(), Hit, 0);
    }
}

const xtal::ClassSymbol kRecord = { "Record", nullptr, RecordMembers };
const xtal::ClassSymbol kWide = { "Wide", nullptr, WideMembers };

float Twice(float x)
{
    return x * 2.0f;
}

const char* const kHoard = R"(
hoard: [];
fun Fill(n){ hoard.push_back(Array(n)); return true; }
fun Free(){ hoard = null; }
fun Touch(r){ return r.Hit(); }
fun Make(){ return [1, 2]; }
fun Last(w){ return w.Member199(); }
)";

struct LimitedHarness : Harness {
    LimitedHarness()
    {
        rt.SetMemoryLimit(kLimit);
        module = Load(kHoard, "hoard.xtal");
    }
    // A script keeps arrays in a module variable until not even the smallest fits.
    void FillTheHeap()
    {
        xtal::Handle fill = module.Member("Fill");
        for (int n = 1 << 14; n >= 1;) {
            if (rt.Call(fill, rt.Int(n)).IsNull()) {
                n /= 2;
            }
        }
        errors.clear();
    }
    bool OutOfMemoryReported()
    {
        bool seen = !errors.empty() && errors.back().message.find("out of memory") != std::string::npos;
        errors.clear();
        return seen;
    }
    xtal::Handle module;
};

TEST(XtalHostFailures, TheFramesAfterAScriptFilledTheHeapStillWrapAndCall)
{
    LimitedHarness h;
    ASSERT_TRUE(h.module);
    h.FillTheHeap();
    EXPECT_GT(xtal::GetVM(h.rt)->bytes, kLimit - 256);
    Record record;
    for (int frame = 0; frame < 100; ++frame) {
        xtal::Handle wrapper = h.rt.WrapBorrowed(kRecord, &record);
        ASSERT_FALSE(wrapper.IsNull()) << frame;
        EXPECT_EQ(h.rt.Call(h.module.Member("Touch"), wrapper).ToInt(), frame + 1);
        h.rt.Revoke(wrapper);
        ASSERT_TRUE(h.errors.empty()) << frame << ": " << h.errors[0].message;
        // What the script makes does not fit: its call fails, the next frame goes on.
        EXPECT_TRUE(h.rt.Call(h.module.Member("Make")).IsNull());
        EXPECT_TRUE(h.OutOfMemoryReported()) << frame;
    }
    h.rt.Call(h.module.Member("Free"));
    EXPECT_EQ(h.rt.Call(h.module.Member("Make")).ArraySize(), 2);
    EXPECT_TRUE(h.errors.empty());
}

TEST(XtalHostFailures, PastTheReserveEveryEntryReportsAndFailsUntilTheHostLetsGo)
{
    LimitedHarness h;
    ASSERT_TRUE(h.module);
    h.FillTheHeap();
    // The host's own values take the reserve, down to its last bytes.
    std::vector<xtal::Handle> held;
    for (size_t n = 4096; n >= 1;) {
        xtal::Handle s = h.rt.String(std::string(n, 'x'));
        if (s.IsNull()) {
            EXPECT_TRUE(h.OutOfMemoryReported());
            n /= 2;
            continue;
        }
        held.push_back(s);
        ASSERT_LT(held.size(), 100u);
    }

    Record record;
    xtal::Handle lib = h.rt.Lib();
    xtal::Handle number = h.rt.Int(3);
    EXPECT_TRUE(h.rt.String("y").IsNull());
    EXPECT_TRUE(h.OutOfMemoryReported());
    EXPECT_TRUE(h.rt.Function(Twice, "twice").IsNull());
    EXPECT_TRUE(h.OutOfMemoryReported());
    EXPECT_FALSE(h.rt.Define(lib, "a_name_never_made_before", number));
    EXPECT_TRUE(h.OutOfMemoryReported());
    EXPECT_TRUE(h.rt.Class(kWide).IsNull());
    EXPECT_TRUE(h.OutOfMemoryReported());
    EXPECT_TRUE(h.rt.WrapBorrowed(kRecord, &record).IsNull());
    EXPECT_TRUE(h.OutOfMemoryReported());
    EXPECT_FALSE(h.rt.CompileSource("x: [1];\nfun f(){ return \"a text\"; }\n", "late.xtal"));
    EXPECT_TRUE(h.OutOfMemoryReported());
    EXPECT_TRUE(h.rt.Call(h.module.Member("Make")).IsNull());
    EXPECT_TRUE(h.OutOfMemoryReported());
    EXPECT_EQ(held.front().ToBytes().size(), 4096u);
    EXPECT_EQ(xtal::GetVM(h.rt)->cLevels, 0);

    // The host lets go: its next values are made; a class half made before is whole.
    held.clear();
    EXPECT_EQ(h.rt.String("y").ToBytes(), "y");
    xtal::Handle wide = h.rt.WrapBorrowed(kWide, &record);
    ASSERT_FALSE(wide.IsNull());
    EXPECT_EQ(h.rt.Call(h.module.Member("Last"), wide).ToInt(), 1);
    EXPECT_TRUE(h.errors.empty()) << h.errors[0].message;
    EXPECT_TRUE(h.rt.Define(lib, "a_name_never_made_before", number));
    // The script lets go: its calls make what they make again.
    h.rt.Call(h.module.Member("Free"));
    EXPECT_EQ(h.rt.Call(h.module.Member("Make")).ArraySize(), 2);
    EXPECT_TRUE(h.rt.CompileSource("x: [1];\n", "late.xtal"));
    EXPECT_TRUE(h.errors.empty()) << h.errors[0].message;
}

TEST(XtalHostFailures, ACallWithMoreArgumentsThanTheHostMayGiveIsReported)
{
    Harness h;
    xtal::Handle m = h.Load("x: 0;\nfun Sum(...a){ s: 0; a{ s += it; } return s; }\n", "sum.xtal");
    std::vector<xtal::Handle> args;
    for (int i = 1; i <= 17; ++i) {
        args.push_back(h.rt.Int(i));
    }
    EXPECT_EQ(h.rt.Call(m.Member("Sum"), args.data(), 16).ToInt(), 136);
    EXPECT_TRUE(h.errors.empty());
    EXPECT_TRUE(h.rt.Call(m.Member("Sum"), args.data(), 17).IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].file, "sum.xtal");
    EXPECT_EQ(h.errors[0].line, 2);
    EXPECT_NE(h.errors[0].message.find("17 arguments are more than a call takes (at most 16)"), std::string::npos)
        << h.errors[0].message;
}

TEST(XtalHostFailures, ANulByteAfterAPercentIsAFormatErrorScriptsCatch)
{
    Harness h;
    xtal::Handle m = h.Load(
        "fun Called(f){ try{ return f(1); } catch(e){ return e.message; } }\n"
        "fun Printed(f){ try{ printf(f, 1); } catch(e){ return e.message; } }\n");
    for (const char* name : { "Called", "Printed" }) {
        for (const std::string& text : { std::string("%\0d", 3), std::string("%-\0d", 4), std::string("%5\0", 3) }) {
            std::string message = h.rt.Call(m.Member(name), h.rt.String(text)).ToBytes();
            EXPECT_EQ(message.find("bad format"), 0u) << name << ": " << message;
        }
    }
    EXPECT_TRUE(h.errors.empty()) << h.errors[0].message;
}

// A native routine's result lives in no register: a call from C++ keeps it pinned while
// the caller goes on making objects (here the loop's iterator over the text each gave).
TEST(XtalHostFailures, WhatANativeRoutineGivesACallFromCxxOutlivesTheNextAllocation)
{
    Harness h;
    xtal::CollectHarshest(*xtal::GetVM(h.rt));
    xtal::Handle m = h.Load(
        "class C {}\nC::each: Any::to_s;\n"
        "fun Walk(){ s: \"\"; C(){ |c| s = s ~ c; } return s; }\n");
    EXPECT_EQ(m.Member("Walk").Call().ToBytes(), "<C>");
    EXPECT_TRUE(h.errors.empty()) << h.errors[0].message;
}

} // namespace

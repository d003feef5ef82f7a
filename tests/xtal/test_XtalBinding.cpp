// Bound classes: a record of the game seen by scripts through getters, "set_" setters
// and methods, by value (built by calling the class) or by reference (lent by the game).
#include "XtalTestSupport.h"
#include "xhost.h"
#include "support/TestSupport.h"

#include <cstddef>
#include <new>

using xtaltest::Harness;

namespace {

// Counts of records built and destroyed through Construct and Destruct; tests that check lifetimes
// reset both before they start.
int g_constructed = 0;
int g_destroyed = 0;

// Count, Speed and Flag are bound as script variables by their offsets. The other fields only
// record what methods and accessors did, so tests can read them back. Count starts at 1200, which
// lets a test see that a rejected store left it alone.
struct TestRecord {
    int32_t Count = 1200;
    float Speed = 0.0f;
    bool Flag = false;
    int32_t getterCalls = 0;
    int32_t setterCalls = 0;
    int32_t hits = 0;
    float lastFloat = 0.0f;
    std::string lastText;
};

// Builds the record in place, in storage the runtime sizes from sizeof(TestRecord) as passed in
// DefineConstructor.
void Construct(void* memory)
{
    new (memory) TestRecord();
    ++g_constructed;
}

// Runs the destructor explicitly and frees nothing, since the runtime owns the storage.
void Destruct(void* memory)
{
    static_cast<TestRecord*>(memory)->~TestRecord();
    ++g_destroyed;
}

TestRecord* Rec(void* r)
{
    return static_cast<TestRecord*>(r);
}

// Returns the new Count. A float argument reaches here already truncated: Add(2.9) on 1200 gives
// 1202.
xtal::Result Add(xtal::Runtime&, void* r, xtal::Args& a)
{
    Rec(r)->Count += a.Int(0);
    return xtal::Result::Int(Rec(r)->Count);
}

xtal::Result Scale(xtal::Runtime&, void* r, xtal::Args& a)
{
    Rec(r)->Speed *= a.Float(0);
    return xtal::Result::Float(Rec(r)->Speed);
}

// Returns the byte length of the stored text, not a count of characters: the two-byte argument in
// test N gives 2.
xtal::Result Name(xtal::Runtime&, void* r, xtal::Args& a)
{
    Rec(r)->lastText = a.String(0);
    return xtal::Result::Int(static_cast<int32_t>(Rec(r)->lastText.size()));
}

// [Int, Float, String, Int]: the elements in the order a pattern method reads them.
xtal::Result Pattern(xtal::Runtime&, void* r, xtal::Args& a)
{
    // Each call overwrites all four fields in turn, so elements missing from a short array reset
    // the fields rather than leaving earlier values.
    xtal::ArrayArg arr = a.Array(0);
    Rec(r)->Count = arr.Int(0);
    Rec(r)->lastFloat = arr.Float(1);
    Rec(r)->lastText = arr.String(2);
    Rec(r)->hits = arr.Int(3);
    return xtal::Result::Int(0);
}

// Undefined, not null, is what a call to this gives the script; the Void test checks for it.
xtal::Result Nothing(xtal::Runtime&, void*, xtal::Args&)
{
    return xtal::Result::Undefined();
}

// A variable bound as a method pair, to count the calls a compound assignment makes.
xtal::Result Hits(xtal::Runtime&, void* r, xtal::Args&)
{
    ++Rec(r)->getterCalls;
    return xtal::Result::Int(Rec(r)->hits);
}

// Stores the value and returns it. CompoundAssignmentCallsGetterAndSetterOnce counts these calls
// to check that each compound operator makes exactly one get and one set.
xtal::Result SetHits(xtal::Runtime&, void* r, xtal::Args& a)
{
    ++Rec(r)->setterCalls;
    Rec(r)->hits = a.Int(0);
    return xtal::Result::Int(Rec(r)->hits);
}

// Both TestRecord and OtherRecord use this constructor, so their objects have the same layout even
// though they are different classes.
void DefineConstructor(xtal::ClassBuilder& b)
{
    b.Constructor(sizeof(TestRecord), Construct, Destruct);
}

void DefineMembers(xtal::ClassBuilder& b)
{
    // Setting a variable converts the value to the field's kind: floats are truncated toward zero,
    // out-of-range values saturate, and null stores 0.
    b.Var("Count", xtal::VarInt, offsetof(TestRecord, Count));
    b.Var("Speed", xtal::VarFloat, offsetof(TestRecord, Speed));
    b.Var("Flag", xtal::VarBool, offsetof(TestRecord, Flag));
    b.Method("Add", Add, 1);
    b.Method("Scale", Scale, 1);
    b.Method("Name", Name, 1);
    b.Method("Pattern", Pattern, 1);
    b.Method("Nothing", Nothing, 0);
    b.Method("Hits", Hits, 0);
    b.Method("set_Hits", SetHits, 1);
}

const xtal::ClassSymbol kRecordSymbol = { "TestRecord", DefineConstructor, DefineMembers };
// Has the same members as TestRecord, so only the identity of the class tells the two apart. The
// wrong-object test relies on this.
const xtal::ClassSymbol kOtherSymbol = { "OtherRecord", DefineConstructor, DefineMembers };
// With no definers, the class exists but has no constructor, so calling it fails with "cannot be
// constructed".
const xtal::ClassSymbol kNoConstructorSymbol = { "Unbuildable", nullptr, nullptr };

// Loads a module that sees the bound classes by name, as the game's modules do.
xtal::Handle LoadWithClasses(Harness& h, const std::string& src)
{
    // The top level runs before these names are defined, so only functions called later can use
    // the classes.
    xtal::Handle m = h.Load(src, "bind.xtal");
    h.rt.Define(m, "TestRecord", h.rt.Class(kRecordSymbol));
    h.rt.Define(m, "OtherRecord", h.rt.Class(kOtherSymbol));
    h.rt.Define(m, "Unbuildable", h.rt.Class(kNoConstructorSymbol));
    return m;
}

// Runs f(record) on a lent record and takes it back.
xtal::Handle CallLent(Harness& h, xtal::Handle m, const char* fn, TestRecord& rec)
{
    xtal::Handle wrapper = h.rt.WrapBorrowed(kRecordSymbol, &rec);
    xtal::Handle r = m.Member(fn).Call(wrapper);
    // Revoking after the call turns any copy the script kept into a dead reference. Later uses of
    // it raise "no longer available" instead of touching the record.
    h.rt.Revoke(wrapper);
    return r;
}

} // namespace

TEST(XtalBinding, GettersAndSettersConvertStoreAndReturn)
{
    Harness h;
    xtal::Handle m = LoadWithClasses(h,
        "fun Set(d){ d.Count = 5; return d.Count; }\n"
        "fun SetCall(d){ return d.set_Count(7); }\n"
        "fun Trunc(d, v){ return d.set_Count(v); }\n"
        "fun SetSpeed(d, v){ return d.set_Speed(v); }\n"
        "fun SetFlag(d, v){ d.Flag = v; return d.Flag; }\n");
    TestRecord rec;
    EXPECT_EQ(CallLent(h, m, "Set", rec).ToInt(), 5);
    EXPECT_EQ(rec.Count, 5);
    EXPECT_EQ(CallLent(h, m, "SetCall", rec).ToInt(), 7);
    EXPECT_EQ(rec.Count, 7);

    struct IntCase {
        float in;
        int32_t stored;
    };
    // Traced: 3.9 gives 3, -3.9 gives -3, and 1e20 does not fit in int32 so it saturates at
    // INT32_MAX. Each case wraps and revokes a wrapper of its own.
    for (IntCase c : { IntCase{ 3.9f, 3 }, IntCase{ -3.9f, -3 }, IntCase{ 1e20f, INT32_MAX } }) {
        xtal::Handle w = h.rt.WrapBorrowed(kRecordSymbol, &rec);
        xtal::Handle args[2] = { w, h.rt.Float(c.in) };
        EXPECT_EQ(h.rt.Call(m.Member("Trunc"), args, 2).ToInt(), c.stored) << c.in;
        EXPECT_EQ(rec.Count, c.stored);
        h.rt.Revoke(w);
    }
    {
        xtal::Handle w = h.rt.WrapBorrowed(kRecordSymbol, &rec);
        xtal::Handle args[2] = { w, h.rt.Int(2) };
        // An Int passed to a Float setter is converted: the result is a Float and Speed reads 2.0.
        xtal::Handle r = h.rt.Call(m.Member("SetSpeed"), args, 2);
        EXPECT_EQ(r.Type(), xtal::KindFloat);
        EXPECT_FLOAT_EQ(rec.Speed, 2.0f);
    }
    // Bool variables take the script's truth: only null, undefined and false are false.
    struct FlagCase {
        const char* value;
        bool stored;
    };
    // V(k) returns the k-th literal, so each case sends a value of a different kind to SetFlag.
    xtal::Handle lit = h.Load("fun V(k){ return [true, false, 0, null, 1][k]; }");
    const FlagCase flags[] = { { "true", true }, { "false", false }, { "0", true }, { "null", false }, { "1", true } };
    for (int i = 0; i < 5; ++i) {
        xtal::Handle w = h.rt.WrapBorrowed(kRecordSymbol, &rec);
        xtal::Handle args[2] = { w, lit.Member("V").Call(h.rt.Int(i)) };
        xtal::Handle r = h.rt.Call(m.Member("SetFlag"), args, 2);
        EXPECT_EQ(rec.Flag, flags[i].stored) << flags[i].value;
        EXPECT_EQ(r.Type(), flags[i].stored ? xtal::KindTrue : xtal::KindFalse);
    }
    EXPECT_TRUE(h.errors.empty());
}

TEST(XtalBinding, SetterRejectsAValueOfAnotherKind)
{
    Harness h;
    xtal::Handle m = LoadWithClasses(h, "fun Bad(d){ d.Count = \"five\"; } fun Ok(d){ d.Count = null; return d.Count; }");
    TestRecord rec;
    EXPECT_TRUE(CallLent(h, m, "Bad", rec).IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].line, 1);
    EXPECT_EQ(rec.Count, 1200);
    EXPECT_EQ(CallLent(h, m, "Ok", rec).ToInt(), 0);
}

TEST(XtalBinding, CompoundAssignmentCallsGetterAndSetterOnce)
{
    Harness h;
    xtal::Handle m = LoadWithClasses(h, "fun F(d){ d.Hits += 3; d.Hits++; d.Count *= 2; d.Speed -= 0.5; }");
    TestRecord rec;
    rec.hits = 10;
    CallLent(h, m, "F", rec);
    EXPECT_EQ(rec.hits, 14);
    // Traced from hits 10: += 3 gives 13 and ++ gives 14, with two getter calls and two setter
    // calls in all. The Var-bound Count goes from 1200 to 2400, and Speed goes from 0 to -0.5.
    EXPECT_EQ(rec.getterCalls, 2);
    EXPECT_EQ(rec.setterCalls, 2);
    EXPECT_EQ(rec.Count, 2400);
    EXPECT_FLOAT_EQ(rec.Speed, -0.5f);
}

TEST(XtalBinding, MethodsTakeIntFloatStringAndArrayArguments)
{
    Harness h;
    xtal::Handle m = LoadWithClasses(h,
        "fun A(d){ return d.Add(2.9); }\n"
        "fun S(d){ d.Speed = 2; return d.Scale(3); }\n"
        "fun N(d){ return d.Name(\"\x83\x5C\"); }\n"
        "fun P(d){ return d.Pattern([-7.9, 2, \"txt\", 5]); }\n"
        "fun Short(d){ return d.Pattern([4]); }\n"
        "fun Void(d){ return d.Nothing; }\n"
        "fun BadElement(d){ d.Pattern([\"no\"]); }\n"
        "fun NotArray(d){ d.Pattern(3); }\n"
        "fun Arity(d){ d.Add(); }\n");
    TestRecord rec;
    // 1200 + 2 = 1202. S then sets Speed to 2 and scales it by 3, giving 6.
    EXPECT_EQ(CallLent(h, m, "A", rec).ToInt(), 1202);
    EXPECT_FLOAT_EQ(CallLent(h, m, "S", rec).ToFloat(), 6.0f);
    EXPECT_EQ(CallLent(h, m, "N", rec).ToInt(), 2);
    EXPECT_EQ(rec.lastText, "\x83\x5C");
    CallLent(h, m, "P", rec);
    EXPECT_EQ(rec.Count, -7);
    EXPECT_FLOAT_EQ(rec.lastFloat, 2.0f);
    EXPECT_EQ(rec.lastText, "txt");
    EXPECT_EQ(rec.hits, 5);
    // missing elements read 0, or "" for text
    CallLent(h, m, "Short", rec);
    EXPECT_EQ(rec.Count, 4);
    EXPECT_FLOAT_EQ(rec.lastFloat, 0.0f);
    EXPECT_EQ(rec.lastText, "");
    EXPECT_EQ(rec.hits, 0);
    EXPECT_TRUE(CallLent(h, m, "Void", rec).IsUndefined());
    EXPECT_TRUE(h.errors.empty());

    // Each of these fails with exactly one error: an element of the wrong kind, an argument that
    // is not an array, and a missing argument.
    const char* failing[] = { "BadElement", "NotArray", "Arity" };
    for (const char* f : failing) {
        h.errors.clear();
        CallLent(h, m, f, rec);
        EXPECT_EQ(h.errors.size(), 1u) << f;
    }
}

TEST(XtalBinding, CallingTheClassBuildsARecordThatDiesWithTheObject)
{
    g_constructed = 0;
    g_destroyed = 0;
    {
        Harness h;
        xtal::Handle m = LoadWithClasses(h,
            "kept: null;\n"
            "fun Make(){ r: TestRecord(); r.Add(1); return r.Count; }\n"
            "fun Keep(){ kept = TestRecord(); kept.Speed = 1.5; c: [kept]; c.push_back(c); return kept.Flag; }\n"
            "fun Twice(){ return TestRecord() !== TestRecord(); }\n");
        EXPECT_EQ(m.Member("Make").Call().ToInt(), 1201);
        EXPECT_EQ(m.Member("Keep").Call().Type(), xtal::KindFalse);
        EXPECT_TRUE(static_cast<bool>(m.Member("Twice").Call()));
        // Make builds one record, Keep builds one, and Twice builds two, which gives 4.
        EXPECT_EQ(g_constructed, 4);
        h.rt.CollectGarbage();
        // Only the record held by the global kept is still reachable. The array c that holds
        // itself is garbage even though it forms a cycle.
        EXPECT_EQ(g_destroyed, 3) << "the kept record stays";
    }
    EXPECT_EQ(g_destroyed, 4) << "shut-down frees the rest, cycles included";
}

TEST(XtalBinding, ALentRecordIsNeverFreedAndIsTakenBackAfterTheCall)
{
    g_destroyed = 0;
    TestRecord rec;
    {
        Harness h;
        xtal::Handle m = LoadWithClasses(h,
            "saved: null;\n"
            "fun Update(d){ saved = d; d.Count = 9; }\n"
            "fun Later(){ return saved.Count; }\n"
            "fun Method(){ return saved.Add(1); }\n");
        CallLent(h, m, "Update", rec);
        EXPECT_EQ(rec.Count, 9);
        // Later reads through the revoked wrapper: it returns null and reports an error at its own
        // line, 3.
        EXPECT_TRUE(m.Member("Later").Call().IsNull());
        ASSERT_EQ(h.errors.size(), 1u);
        EXPECT_NE(h.errors[0].message.find("TestRecord lent to the script is no longer available"), std::string::npos);
        EXPECT_EQ(h.errors[0].line, 3);
        EXPECT_TRUE(m.Member("Method").Call().IsNull());
        EXPECT_EQ(h.errors.size(), 2u);
        EXPECT_EQ(rec.Count, 9);
        h.rt.CollectGarbage();
    }
    // The runtime never destroys a lent record, even when it shuts down. Its last value, 9, stays
    // in place because Add never ran on the dead wrapper.
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(rec.Count, 9);
}

TEST(XtalBinding, OneClassObjectPerRuntimeAndNoneForAClassWithoutConstructor)
{
    Harness h;
    xtal::Handle a = h.rt.Class(kRecordSymbol);
    xtal::Handle b = h.rt.Class(kRecordSymbol);
    // Asking for the same symbol twice gives the same class object, compared by its underlying
    // pointer.
    EXPECT_EQ(xtal::ValueOf(a).o, xtal::ValueOf(b).o);
    xtal::Handle m = LoadWithClasses(h,
        "fun Build(){ return Unbuildable(); }\n"
        "fun Name(){ return TestRecord.to_s ~ \" \" ~ (TestRecord() is TestRecord).to_s; }\n"
        "fun Cross(){ o: OtherRecord(); m: TestRecord::Add; return o.Count; }\n"
        "fun WithArgs(){ return TestRecord(1); }\n");
    EXPECT_TRUE(m.Member("Build").Call().IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_NE(h.errors[0].message.find("class Unbuildable cannot be constructed"), std::string::npos);
    EXPECT_EQ(m.Member("Name").Call().ToBytes(), "TestRecord true");
    // Taking TestRecord::Add without calling it does not touch o, so o still reads the
    // constructor's 1200.
    EXPECT_EQ(m.Member("Cross").Call().ToInt(), 1200);
    // The constructor takes no arguments, so passing one is an error and the call returns null.
    EXPECT_TRUE(m.Member("WithArgs").Call().IsNull());
    EXPECT_EQ(h.errors.size(), 2u);
}

TEST(XtalBinding, AMethodOfOneClassRefusesAnObjectOfAnother)
{
    Harness h;
    // add is taken from TestRecord and called without a TestRecord receiver, so it fails with one
    // error and returns null.
    xtal::Handle m = LoadWithClasses(h, "fun F(){ add: TestRecord::Add; o: OtherRecord(); return add(1); }");
    EXPECT_TRUE(m.Member("F").Call().IsNull());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_NE(h.errors[0].message.find("called on a wrong object"), std::string::npos);
}

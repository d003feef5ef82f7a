/*
 * Runs fuzz input through a fresh script runtime whose output is discarded, with a native class
 * Rec (backed by FuzzRecord) and a native function twice defined in its library. RunInput compiles
 * the source and runs its top level. It then calls each function the module defines with a
 * borrowed record, and measures each outermost call when a judge is given. RunOnGameStack does the
 * same on a new thread with a 1 MiB stack under the game's memory limit, and waits for it to
 * finish.
 */
#include "xtal_input.h"

#include "xhost.h"
#include "xtal_fuzz_limits.h"
#include "xvm.h"

#include <new>
#include <vector>

#include <pthread.h>

namespace xtalfuzz {

namespace {

class NullStream : public xtal::StdStreamLib {
public:
    void Write(const char*, size_t) override {}
};

struct FuzzRecord {
    int32_t Count = 0;
    float Speed = 0.0f;
    bool Flag = false;
};

// Reads the array argument's int at 0, float at 1 and string at 2. It adds the int plus the
// string's length to Count and the float to Speed, and returns the new Count.
xtal::Result Use(xtal::Runtime&, void* r, xtal::Args& a)
{
    xtal::ArrayArg arr = a.Array(0);
    FuzzRecord* rec = static_cast<FuzzRecord*>(r);
    rec->Count += arr.Int(0) + static_cast<int32_t>(arr.String(2).size());
    rec->Speed += arr.Float(1);
    return xtal::Result::Int(rec->Count);
}

// The runtime supplies raw storage of the size given to Constructor. The record is built there
// with placement new and torn down by an explicit destructor call.
void Construct(void* m)
{
    new (m) FuzzRecord();
}

void Destruct(void* m)
{
    static_cast<FuzzRecord*>(m)->~FuzzRecord();
}

void DefineConstructor(xtal::ClassBuilder& b)
{
    b.Constructor(sizeof(FuzzRecord), Construct, Destruct);
}

void DefineMembers(xtal::ClassBuilder& b)
{
    b.Var("Count", xtal::VarInt, offsetof(FuzzRecord, Count));
    b.Var("Speed", xtal::VarFloat, offsetof(FuzzRecord, Speed));
    b.Var("Flag", xtal::VarBool, offsetof(FuzzRecord, Flag));
    b.Method("Use", Use, 1);
}

const xtal::ClassSymbol kRecordSymbol = { "Rec", DefineConstructor, DefineMembers };

float Twice(float x)
{
    return x * 2.0f;
}

// One outermost call, measured when there is a judge.
xtal::Handle Judged(xtal::Runtime& rt, const CallJudge& judge, const std::string& what,
    const std::function<xtal::Handle()>& call)
{
    if (!judge) {
        return call();
    }
    xtalcost::Meter meter(rt);
    meter.Start();
    xtal::Handle r = call();
    judge(what, meter.Stop());
    return r;
}

} // namespace

void RunInput(const std::string& source, const char* file, const RunOptions& options, const CallJudge& judge)
{
    NullStream out;
    xtal::Setting setting;
    setting.stdStreamLib = &out;
    xtal::Runtime rt(setting);
    rt.SetInstructionBudget(options.budget);
    rt.SetMemoryLimit(options.memory);
    if (options.thorough) {
        xtal::CollectHarshest(*xtal::GetVM(rt));
    } else {
        rt.SetAssertions(false);
    }
    rt.Define(rt.Lib(), "Rec", rt.Class(kRecordSymbol));
    rt.Define(rt.Lib(), "twice", rt.Function(Twice, "twice"));
    xtal::Handle module = rt.CompileSource(source, file);
    if (!module) {
        return;
    }
    Judged(rt, judge, "the top level", [&] { return rt.Call(module); });
    // Every function the top level defined, with no argument and with a lent record.
    const xtal::MemberTable& members = xtal::ValueOf(module).Mod()->members;
    // The names are copied out before any call runs, so the loop never walks the member table
    // while scripts are running.
    std::vector<std::string> names;
    for (xtal::StringObj* s : members.names) {
        names.emplace_back(s->data, s->length);
    }
    FuzzRecord record;
    size_t calls = 0;
    for (const std::string& name : names) {
        xtal::Handle f = module.Member(name.c_str());
        if (xtal::ValueOf(f).tag != xtal::T_CLOSURE) {
            continue;
        }
        // Only closures are counted. With maxCalls 2, the first two run and the third breaks,
        // since calls is 0 and then 1 before it reaches 2. A maxCalls of 0 means no limit.
        if (options.maxCalls > 0 && calls++ == options.maxCalls) {
            break;
        }
        if (options.thorough) {
            f.Call();
        }
        // The record lives across the whole loop, so whatever one call leaves in it carries into
        // the next. Each call gets a new wrapper, which is revoked afterwards.
        xtal::Handle lent = rt.WrapBorrowed(kRecordSymbol, &record);
        Judged(rt, judge, name, [&] { return f.Call(lent); });
        rt.Revoke(lent);
        if (options.thorough) {
            f.Call();
        }
    }
    rt.CollectGarbage();
}

namespace {

const size_t kGameStack = 1 << 20;

struct GameRun {
    const std::string* source;
    const char* file;
    int64_t budget;
    size_t maxCalls;
    const CallJudge* judge;
};

void* RunGame(void* p)
{
    const GameRun* g = static_cast<const GameRun*>(p);
    RunOptions o;
    o.budget = g->budget;
    o.memory = kGameMemoryLimit;
    o.maxCalls = g->maxCalls;
    RunInput(*g->source, g->file, o, *g->judge);
    return nullptr;
}

} // namespace

void RunOnGameStack(const std::string& source, const char* file, int64_t budget, size_t maxCalls,
    const CallJudge& judge)
{
    // GameRun points at this frame's locals. They stay alive because the thread is joined before
    // this function returns.
    GameRun g = { &source, file, budget, maxCalls, &judge };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kGameStack);
    pthread_t t;
    int made = pthread_create(&t, &attr, RunGame, &g);
    pthread_attr_destroy(&attr);
    if (made != 0) {
        __builtin_trap();
    }
    pthread_join(t, nullptr);
}

} // namespace xtalfuzz

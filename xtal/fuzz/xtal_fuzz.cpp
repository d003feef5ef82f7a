// libFuzzer target: compiles arbitrary source, runs its top level and calls each of its
// functions under a tight instruction budget and memory limit in the harshest collection
// mode (a value the runtime holds unrooted is freed while in use), then again under the
// limits the game sets, on a thread with the stack a game thread may have. Any crash,
// sanitizer finding, leak or input that runs past libFuzzer's timeout is a fault; script
// errors are expected and ignored.
#include "xtal.h"
#include "xtal_fuzz_limits.h"
#include "xvm.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include <pthread.h>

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

xtal::Result Use(xtal::Runtime&, void* r, xtal::Args& a)
{
    xtal::ArrayArg arr = a.Array(0);
    FuzzRecord* rec = static_cast<FuzzRecord*>(r);
    rec->Count += arr.Int(0) + static_cast<int32_t>(arr.String(2).size());
    rec->Speed += arr.Float(1);
    return xtal::Result::Int(rec->Count);
}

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

// One runtime with these limits: compile, run the top level, call every function (once
// with a lent record, as the game does; three times, also without one, when thorough).
// Under the game's limits only the first kGameCalls functions are called, so that an input
// whose top level and calls each run out their budget stays within the timeout.
const size_t kGameCalls = 2;

void Run(const std::string& source, int64_t budget, size_t memory, bool thorough)
{
    NullStream out;
    xtal::Setting setting;
    setting.stdStreamLib = &out;
    xtal::Runtime rt(setting);
    rt.SetInstructionBudget(budget);
    rt.SetMemoryLimit(memory);
    if (thorough) {
        xtal::CollectHarshest(*xtal::GetVM(rt));
    } else {
        rt.SetAssertions(false);
    }
    rt.Define(rt.Lib(), "Rec", rt.Class(kRecordSymbol));
    rt.Define(rt.Lib(), "twice", rt.Function(Twice, "twice"));
    xtal::Handle module = rt.CompileSource(source, "fuzz.xtal");
    if (!module) {
        return;
    }
    rt.Call(module);
    // Every function the top level defined, with no argument and with a lent record.
    const xtal::MemberTable& members = xtal::ValueOf(module).Mod()->members;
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
        if (!thorough && calls++ == kGameCalls) {
            break;
        }
        if (thorough) {
            f.Call();
        }
        xtal::Handle lent = rt.WrapBorrowed(kRecordSymbol, &record);
        f.Call(lent);
        rt.Revoke(lent);
        if (thorough) {
            f.Call();
        }
    }
    rt.CollectGarbage();
}

// The stack of the game's threads at its smallest: a runaway recursion in C++ shows as a
// crash here before it would in the game.
const size_t kGameStack = 1 << 20;

struct GameRun {
    const std::string* source;
};

void* RunGame(void* p)
{
    const GameRun* g = static_cast<const GameRun*>(p);
    Run(*g->source, xtalfuzz::kGameInstructionBudget, xtalfuzz::kGameMemoryLimit, false);
    return nullptr;
}

void RunOnGameStack(const std::string& source)
{
    GameRun g = { &source };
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string source(reinterpret_cast<const char*>(data), size);
    Run(source, 2000, 32u << 20, true);
    RunOnGameStack(source);
    return 0;
}

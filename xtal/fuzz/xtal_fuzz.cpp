// libFuzzer target: compiles arbitrary source, runs its top level and calls each of its
// functions under a tight instruction budget and memory limit in the harshest collection
// mode (a value the runtime holds unrooted is freed while in use), and one input in four
// again under the ones the game sets. Any crash, sanitizer finding or leak is a fault;
// script errors are expected and ignored.
#include "xtal.h"
#include "xtal_fuzz_limits.h"
#include "xvm.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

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
    for (const std::string& name : names) {
        xtal::Handle f = module.Member(name.c_str());
        if (xtal::ValueOf(f).tag != xtal::T_CLOSURE) {
            continue;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string source(reinterpret_cast<const char*>(data), size);
    Run(source, 2000, 32u << 20, true);
    // The game's limits let a runaway input run a thousand times longer: only some inputs
    // take them, always the same ones, so that a finding repeats, and each function is
    // called once, so that an input that runs its calls out stays within the timeout.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        h = (h ^ data[i]) * 16777619u;
    }
    if (h % 4 == 0) {
        Run(source, xtalfuzz::kGameInstructionBudget, xtalfuzz::kGameMemoryLimit, false);
    }
    return 0;
}

// xtalbench FILE.xtal: runs main() of a workload and prints its CPU seconds and result.
// xtalbench --host-call: nanoseconds of one host call of an enemy-style function.
// xtalbench --game FILE.xtal: CPU seconds of one call of F() under the game's limits
// (a hostile script: how long until its error ends the call).
#include "xtal.h"
#include "../xtal/fuzz/xtal_fuzz_limits.h"

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <new>

namespace {

// The record lent to scripts. DefineMembers exposes its first five fields by offset, and vars only
// through GetVariable and SetVariable.
struct BenchEnemy {
    float PosX = 0.0f;
    float PosY = 0.0f;
    float SpeedX = 0.0f;
    float RotZ = 0.0f;
    int32_t Timer = 0;
    float vars[8] = {};
};

// An index outside 0 to 7 reads as 0.0 instead of reaching past vars: GetVariable(9) gives 0.
xtal::Result GetVariable(xtal::Runtime&, void* r, xtal::Args& a)
{
    int32_t i = a.Int(0);
    return xtal::Result::Float(i >= 0 && i < 8 ? static_cast<BenchEnemy*>(r)->vars[i] : 0.0f);
}

// Out of range, nothing is stored and 0.0 comes back; otherwise the stored value is returned.
xtal::Result SetVariable(xtal::Runtime&, void* r, xtal::Args& a)
{
    int32_t i = a.Int(0);
    float v = a.Float(1);
    if (i < 0 || i >= 8) {
        return xtal::Result::Float(0.0f);
    }
    static_cast<BenchEnemy*>(r)->vars[i] = v;
    return xtal::Result::Float(v);
}

// Builds the record in memory of the size DefineConstructor gives; Destruct only runs the
// destructor and frees nothing.
void Construct(void* m)
{
    new (m) BenchEnemy();
}

void Destruct(void* m)
{
    static_cast<BenchEnemy*>(m)->~BenchEnemy();
}

void DefineConstructor(xtal::ClassBuilder& b)
{
    b.Constructor(sizeof(BenchEnemy), Construct, Destruct);
}

void DefineMembers(xtal::ClassBuilder& b)
{
    b.Var("PosX", xtal::VarFloat, offsetof(BenchEnemy, PosX));
    b.Var("PosY", xtal::VarFloat, offsetof(BenchEnemy, PosY));
    b.Var("SpeedX", xtal::VarFloat, offsetof(BenchEnemy, SpeedX));
    b.Var("RotZ", xtal::VarFloat, offsetof(BenchEnemy, RotZ));
    b.Var("Timer", xtal::VarInt, offsetof(BenchEnemy, Timer));
    b.Method("GetVariable", GetVariable, 1);
    b.Method("SetVariable", SetVariable, 2);
}

// The same symbol serves rt.Class in the workload and WrapBorrowed in the host-call loop.
const xtal::ClassSymbol kEnemySymbol = { "BenchEnemy", DefineConstructor, DefineMembers };

void PrintError(void*, const xtal::ErrorInfo& e)
{
    std::fprintf(stderr, "%s:%d: error: %s\n", e.file.c_str(), static_cast<int>(e.line), e.message.c_str());
}

// Processor time from clock(), not wall time.
double Seconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

int RunWorkload(xtal::Runtime& rt, const char* path)
{
    xtal::Handle m = rt.CompileFile(path);
    if (!m) {
        return 1;
    }
    rt.Call(m);
    // The class is defined after the top level ran, so only code called later, such as main, can
    // use BenchEnemy.
    rt.Define(m, "BenchEnemy", rt.Class(kEnemySymbol));
    xtal::Handle f = m.Member("main");
    double start = Seconds();
    xtal::Handle result = f.Call();
    double elapsed = Seconds() - start;
    // After an error nothing is printed and the exit status is 1.
    if (rt.HadError()) {
        return 1;
    }
    std::printf("%.6f %d\n", elapsed, static_cast<int>(result.ToInt()));
    return 0;
}

// What every enemy does every frame: find its function, lend its record, call, take it back.
int RunHostCalls(xtal::Runtime& rt)
{
    xtal::Handle m = rt.CompileSource(
        "fun script(e){ e.Timer += 1; e.PosX = e.PosX + e.SpeedX; if(e.Timer > 100000){ e.RotZ = 1.0; } }", "host.xtal");
    rt.Call(m);
    BenchEnemy record;
    record.SpeedX = 0.25f;
    const int calls = 2000000;
    double start = Seconds();
    for (int i = 0; i < calls; ++i) {
        // The lookup, wrapping and revoking stay inside the loop because each frame's enemy call
        // pays them.
        xtal::Handle f = m.Member("script");
        xtal::Handle wrapper = rt.WrapBorrowed(kEnemySymbol, &record);
        f.Call(wrapper);
        rt.Revoke(wrapper);
    }
    double elapsed = Seconds() - start;
    // Each call adds one to Timer, so Timer equal to calls shows all 2 000 000 calls ran.
    if (rt.HadError() || record.Timer != calls) {
        return 1;
    }
    // Seconds per call in nanoseconds: 0.3 s over 2 000 000 calls prints 150.0.
    std::printf("%.1f\n", elapsed / calls * 1e9);
    return 0;
}

int RunUnderGameLimits(xtal::Runtime& rt, const char* path)
{
    // The limits are set before compiling, so they hold for the top level as well as F.
    rt.SetInstructionBudget(xtalfuzz::kGameInstructionBudget);
    rt.SetMemoryLimit(xtalfuzz::kGameMemoryLimit);
    xtal::Handle m = rt.CompileFile(path);
    if (!m) {
        return 1;
    }
    rt.Call(m);
    xtal::Handle f = m.Member("F");
    double start = Seconds();
    f.Call();
    double elapsed = Seconds() - start;
    // Printed even when the call ended in an error, since that time is what is measured.
    std::printf("%.3f\n", elapsed);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // --game needs exactly its file; any other form takes exactly one argument.
    bool game = argc == 3 && std::string(argv[1]) == "--game";
    if (argc != 2 && !game) {
        std::fprintf(stderr, "usage: xtalbench FILE.xtal | --host-call | --game FILE.xtal\n");
        return 2;
    }
    xtal::Setting setting;
    xtal::Runtime rt(setting);
    rt.SetErrorHandler(PrintError, nullptr);
    if (game) {
        return RunUnderGameLimits(rt, argv[2]);
    }
    if (std::string(argv[1]) == "--host-call") {
        return RunHostCalls(rt);
    }
    return RunWorkload(rt, argv[1]);
}

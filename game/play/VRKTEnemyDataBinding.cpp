/*
 * Exposes CVRKTEnemyData to the xtal script runtime. Plain fields are registered by their offsets,
 * so scripts read and write them in place. Each command gets a static function that casts the raw
 * record pointer, unpacks the arguments and calls the record's method. Most one-argument commands
 * take a single array and read its elements by position. GetVariable, SetVariable, Random,
 * RandomFloat, PlayMusic, PlaySound, SetAnimation, SetBlur and the white fades read plain
 * arguments instead. GetEnemyDataClass and WrapEnemyData work through whichever runtime is current
 * and give an empty handle when there is none.
 */
#include "VRKTEnemyDataBinding.h"

#include "VRKTEnemyData.h"
#include "VRKTPlacementTable.h"
#include "VRKTScriptBinding.h"

#include <cstddef>
#include <new>
#include <string>

namespace {

typedef CVRKTEnemyData D;

// r must point to a CVRKTEnemyData; the static_cast checks nothing.
D* Record(void* r)
{
    return static_cast<D*>(r);
}

xtal::Result Zero()
{
    return xtal::Result::Int(0);
}

xtal::Result None()
{
    return xtal::Result::Undefined();
}

xtal::Result Circle(xtal::Runtime&, void* r, xtal::Args& args)
{
    // The array is fans, n, spacing, base angle, distance.
    xtal::ArrayArg a = args.Array(0);
    Record(r)->Circle(a.Int(0), a.Int(1), a.Float(2), a.Float(3), a.Float(4));
    return Zero();
}

xtal::Result AimCircle(xtal::Runtime&, void* r, xtal::Args& args)
{
    // The array is fans, n, spacing, distance; the base angle comes from the ship aim.
    xtal::ArrayArg a = args.Array(0);
    Record(r)->AimCircle(a.Int(0), a.Int(1), a.Float(2), a.Float(3));
    return Zero();
}

xtal::Result Fan(xtal::Runtime&, void* r, xtal::Args& args)
{
    // The array is n, spacing, centre angle, distance.
    xtal::ArrayArg a = args.Array(0);
    Record(r)->Fan(a.Int(0), a.Float(1), a.Float(2), a.Float(3));
    return Zero();
}

xtal::Result AimFan(xtal::Runtime&, void* r, xtal::Args& args)
{
    xtal::ArrayArg a = args.Array(0);
    Record(r)->AimFan(a.Int(0), a.Float(1), a.Float(2));
    return Zero();
}

xtal::Result AimFanDuring(xtal::Runtime&, void* r, xtal::Args& args)
{
    xtal::ArrayArg a = args.Array(0);
    Record(r)->AimFanDuring(a.Int(0), a.Float(1), a.Float(2));
    return Zero();
}

xtal::Result FanPos(xtal::Runtime&, void* r, xtal::Args& args)
{
    xtal::ArrayArg a = args.Array(0);
    // Elements 0 to 2 are the offset, then n, spacing, centre, speed, accel, row, and distance
    // read as an integer.
    float offset[3] = { a.Float(0), a.Float(1), a.Float(2) };
    Record(r)->FanPos(offset, a.Int(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7), a.Int(8), a.Int(9));
    return Zero();
}

xtal::Result CirclePos(xtal::Runtime&, void* r, xtal::Args& args)
{
    xtal::ArrayArg a = args.Array(0);
    // Elements 0 to 2 are the offset, then fans, n, spacing, base angle, speed, accel, row, and
    // distance read as a float.
    float offset[3] = { a.Float(0), a.Float(1), a.Float(2) };
    Record(r)->CirclePos(offset, a.Int(3), a.Int(4), a.Float(5), a.Float(6), a.Float(7), a.Float(8), a.Int(9),
                         a.Float(10));
    return Zero();
}

xtal::Result DeleteShotTimer(xtal::Runtime&, void* r, xtal::Args& args)
{
    // The bullet count erased becomes the script's result, so this command and DeleteShotRange do
    // not return 0.
    return xtal::Result::Int(Record(r)->DeleteShotTimer(args.Array(0).Int(0)));
}

xtal::Result DeleteShotRange(xtal::Runtime&, void* r, xtal::Args& args)
{
    return xtal::Result::Int(Record(r)->DeleteShotRange(args.Array(0).Float(0)));
}

xtal::Result RegistDC(xtal::Runtime&, void* r, xtal::Args&)
{
    Record(r)->RegistDC();
    return None();
}

xtal::Result RegistEffect(xtal::Runtime&, void* r, xtal::Args& args)
{
    xtal::ArrayArg a = args.Array(0);
    int32_t effect = a.Int(0);
    a.Float(1);  // read, as the layout has it, and not used
    Record(r)->RegistEffect(effect);
    return Zero();
}

xtal::Result RegistEffectRandom(xtal::Runtime&, void* r, xtal::Args& args)
{
    xtal::ArrayArg a = args.Array(0);
    int32_t effect = a.Int(0);
    // The second element is read and dropped here as well; the ranges come from elements 2 and 3.
    a.Float(1);
    Record(r)->RegistEffectRandom(effect, a.Float(2), a.Float(3));
    return Zero();
}

// Shared by the Slant turns, whose int results are dropped in favour of 0.
template <int (D::*M)()>
xtal::Result Call(xtal::Runtime&, void* r, xtal::Args&)
{
    (Record(r)->*M)();
    return Zero();
}

xtal::Result GetVariable(xtal::Runtime&, void* r, xtal::Args& args)
{
    // GetVariable takes a plain integer argument, not an array; an index out of range gives 0.0.
    return xtal::Result::Float(Record(r)->GetVariable(args.Int(0)));
}

xtal::Result SetVariable(xtal::Runtime&, void* r, xtal::Args& args)
{
    int32_t index = args.Int(0);
    float value = args.Float(1);
    // The script gets back the stored value, or 0 when the index was out of range.
    return xtal::Result::Float(Record(r)->SetVariable(index, value));
}

// Wraps the argument-free float reads: the aim and the parent's coordinates.
template <float (D::*M)() const>
xtal::Result Read(xtal::Runtime&, void* r, xtal::Args&)
{
    return xtal::Result::Float((Record(r)->*M)());
}

xtal::Result Random(xtal::Runtime&, void* r, xtal::Args& args)
{
    // The record always makes exactly one draw, even when the app is missing (in which case it
    // returns 0).
    return xtal::Result::Int(Record(r)->Random(args.Int(0)));
}

xtal::Result RandomFloat(xtal::Runtime&, void* r, xtal::Args& args)
{
    return xtal::Result::Float(Record(r)->RandomFloat(args.Float(0)));
}

xtal::Result PlayMusic(xtal::Runtime&, void* r, xtal::Args& args)
{
    Record(r)->PlayMusic(args.String(0));
    return None();
}

// Wraps the void commands, which give the script undefined.
template <void (D::*M)()>
xtal::Result Command(xtal::Runtime&, void* r, xtal::Args&)
{
    (Record(r)->*M)();
    return None();
}

xtal::Result PlaySound(xtal::Runtime&, void* r, xtal::Args& args)
{
    Record(r)->PlaySound(args.Int(0));
    return None();
}

xtal::Result SetAnimation(xtal::Runtime&, void* r, xtal::Args& args)
{
    Record(r)->SetAnimation(args.String(0).c_str());
    return None();
}

xtal::Result ScriptChange(xtal::Runtime&, void* r, xtal::Args& args)
{
    // ScriptChange, unlike SetAnimation, takes its module name as the first element of an array.
    Record(r)->ScriptChange(args.Array(0).String(0).c_str());
    return None();
}

// The spawn record that RegistObject and RegistChild read from their array; the module
// name lives in the caller's string for the length of the call.
VRKTPlacementRecord ReadSpawn(const xtal::ArrayArg& a, std::string* module)
{
    // The layout is type, module, radius, life, then position in 4 to 6, scale in 7 to 9 and
    // rotation in 10 to 12. Everything else stays zeroed, and the parent, child flag and group are
    // set by CVRKTEnemyData::Spawn.
    VRKTPlacementRecord record = {};
    record.enemyType = a.Int(0);
    *module = a.String(1);
    // record.module points into the caller's string, so the record must not be used after that
    // string is gone.
    record.module = module->c_str();
    record.hitRadius = a.Float(2);
    record.life = a.Int(3);
    for (int i = 0; i < 3; ++i) {
        record.position[i] = a.Float(4 + i);
        record.scale[i] = a.Float(7 + i);
        record.rotation[i] = a.Float(10 + i);
    }
    return record;
}

xtal::Result RegistObject(xtal::Runtime&, void* r, xtal::Args& args)
{
    // Declared here so the name stays alive through the whole spawn, while the pool reads the
    // record.
    std::string module;
    VRKTPlacementRecord record = ReadSpawn(args.Array(0), &module);
    Record(r)->RegistObject(&record);
    return None();
}

xtal::Result RegistChild(xtal::Runtime&, void* r, xtal::Args& args)
{
    std::string module;
    VRKTPlacementRecord record = ReadSpawn(args.Array(0), &module);
    Record(r)->RegistChild(&record);
    return None();
}

xtal::Result SetBlur(xtal::Runtime&, void* r, xtal::Args& args)
{
    int32_t frames = args.Int(0);
    Record(r)->SetBlur(frames, args.Float(1));
    return None();
}

xtal::Result SetWhiteOut(xtal::Runtime&, void* r, xtal::Args& args)
{
    Record(r)->SetWhiteOut(args.Int(0));
    return None();
}

xtal::Result SetWhiteIn(xtal::Runtime&, void* r, xtal::Args& args)
{
    Record(r)->SetWhiteIn(args.Int(0));
    return None();
}

xtal::Result SetWhiteInOut(xtal::Runtime&, void* r, xtal::Args& args)
{
    int32_t out = args.Int(0);
    Record(r)->SetWhiteInOut(out, args.Int(1));
    return None();
}

void DefineEnemyDataMembers(xtal::ClassBuilder& b)
{
    // Scripts reach these fields by offset and type, so each must stay a plain member of the type
    // registered here. Fields not listed, such as the variables and the screen point, are
    // reachable only through methods.
    b.Var("PosX", xtal::VarFloat, offsetof(D, PosX));
    b.Var("PosY", xtal::VarFloat, offsetof(D, PosY));
    b.Var("PosZ", xtal::VarFloat, offsetof(D, PosZ));
    b.Var("SpeedX", xtal::VarFloat, offsetof(D, SpeedX));
    b.Var("SpeedY", xtal::VarFloat, offsetof(D, SpeedY));
    b.Var("SpeedZ", xtal::VarFloat, offsetof(D, SpeedZ));
    b.Var("AccelX", xtal::VarFloat, offsetof(D, AccelX));
    b.Var("AccelY", xtal::VarFloat, offsetof(D, AccelY));
    b.Var("AccelZ", xtal::VarFloat, offsetof(D, AccelZ));
    b.Var("ScaleX", xtal::VarFloat, offsetof(D, ScaleX));
    b.Var("ScaleY", xtal::VarFloat, offsetof(D, ScaleY));
    b.Var("ScaleZ", xtal::VarFloat, offsetof(D, ScaleZ));
    b.Var("RotX", xtal::VarFloat, offsetof(D, RotX));
    b.Var("RotY", xtal::VarFloat, offsetof(D, RotY));
    b.Var("RotZ", xtal::VarFloat, offsetof(D, RotZ));
    b.Var("Status", xtal::VarInt, offsetof(D, Status));
    b.Var("Damage", xtal::VarInt, offsetof(D, Damage));
    b.Var("Range", xtal::VarFloat, offsetof(D, Range));
    b.Var("Timer", xtal::VarInt, offsetof(D, Timer));
    b.Var("Sequence", xtal::VarInt, offsetof(D, Sequence));
    b.Var("m_lLastAttack", xtal::VarInt, offsetof(D, m_lLastAttack));
    b.Var("ShotSpeed", xtal::VarFloat, offsetof(D, ShotSpeed));
    b.Var("ShotAccel", xtal::VarFloat, offsetof(D, ShotAccel));

    // The last argument is the count the runtime expects: 1 for the array commands, 2 for
    // SetVariable, SetBlur and SetWhiteInOut, and 0 for those taking nothing.
    b.Method("Circle", Circle, 1);
    b.Method("AimCircle", AimCircle, 1);
    b.Method("Fan", Fan, 1);
    b.Method("AimFan", AimFan, 1);
    b.Method("AimFanDuring", AimFanDuring, 1);
    b.Method("FanPos", FanPos, 1);
    b.Method("CirclePos", CirclePos, 1);
    b.Method("DeleteShotTimer", DeleteShotTimer, 1);
    b.Method("DeleteShotRange", DeleteShotRange, 1);
    b.Method("RegistDC", RegistDC, 0);
    b.Method("RegistEffect", RegistEffect, 1);
    b.Method("RegistEffectRandom", RegistEffectRandom, 1);
    b.Method("Slant", Call<&D::Slant>, 0);
    b.Method("SlantRoll", Call<&D::SlantRoll>, 0);
    b.Method("SlantRollAim", Call<&D::SlantRollAim>, 0);
    b.Method("SlantYaw", Call<&D::SlantYaw>, 0);
    b.Method("SlantPitch", Call<&D::SlantPitch>, 0);
    b.Method("GetVariable", GetVariable, 1);
    b.Method("SetVariable", SetVariable, 2);
    b.Method("GetAim", Read<&D::GetAim>, 0);
    b.Method("GetParentX", Read<&D::GetParentX>, 0);
    b.Method("GetParentY", Read<&D::GetParentY>, 0);
    b.Method("GetParentZ", Read<&D::GetParentZ>, 0);
    b.Method("Random", Random, 1);
    b.Method("RandomFloat", RandomFloat, 1);
    b.Method("PlayMusic", PlayMusic, 1);
    b.Method("StopMusic", Command<&D::StopMusic>, 0);
    b.Method("PlaySound", PlaySound, 1);
    b.Method("StageClear", Command<&D::StageClear>, 0);
    b.Method("SetAnimation", SetAnimation, 1);
    b.Method("Conv3DTo2D", Command<&D::Conv3DTo2D>, 0);
    b.Method("ScriptChange", ScriptChange, 1);
    b.Method("RegistObject", RegistObject, 1);
    b.Method("RegistChild", RegistChild, 1);
    b.Method("DeleteChild", Command<&D::DeleteChild>, 0);
    b.Method("SetBlur", SetBlur, 2);
    b.Method("SetWhiteOut", SetWhiteOut, 1);
    b.Method("SetWhiteIn", SetWhiteIn, 1);
    b.Method("SetWhiteInOut", SetWhiteInOut, 2);
}

} // namespace

// Ties the script class name, its record constructor and the member table together; both functions
// below look the class up through this symbol.
const xtal::ClassSymbol VRKTEnemyDataSymbol = { "CVRKTEnemyData", VRKTDefineRecordConstructor<CVRKTEnemyData>,
                                                DefineEnemyDataMembers };

xtal::Handle GetEnemyDataClass()
{
    xtal::Runtime* runtime = xtal::Current();
    return runtime ? runtime->Class(VRKTEnemyDataSymbol) : xtal::Handle();
}

xtal::Handle WrapEnemyData(CVRKTEnemyData* record)
{
    xtal::Runtime* runtime = xtal::Current();
    // Wraps an existing record for a script call with WrapBorrowed, unlike records a script
    // constructs through the class.
    return runtime ? runtime->WrapBorrowed(VRKTEnemyDataSymbol, record) : xtal::Handle();
}

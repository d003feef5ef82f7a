/*
 * Exposes the two records a scene shares with its script as xtal classes, and calls module
 * functions with those records lent to them. Each class symbol pairs a constructor that builds the
 * record inside the script object with a builder that registers fields by their offsets and
 * methods as templated thunks. A thunk casts the record pointer back to its type, takes the
 * application from m_app and forwards the script's arguments to a service function or a CVRKT
 * method. To call a script, FindFunction resolves the module in a slot and its member, and
 * VRKTCallScript wraps the record as a borrowed object, calls, then revokes it. The check, log and
 * find functions sort out why a scene's module cannot run and report it.
 */
#include "VRKTScriptBinding.h"

#include "MirqLog.h"
#include "MirqLogCodes.h"
#include "MirqScript.h"
#include "VRKT.h"
#include "VRKTMainScript.h"
#include "VRKTScriptData.h"
#include "VRKTScriptServices.h"

#include <cstddef>
#include <new>

namespace {

// Methods shared by both records: R is the record type, whose m_app is the application.
template <class R>
CVRKT* AppOf(void* record)
{
    // The record pointer must really point to an R; m_app may be null, which each forwarding path
    // checks itself or leaves to the service it calls.
    return static_cast<R*>(record)->m_app;
}

template <class R>
xtal::Result DrawSprite(xtal::Runtime&, void* r, xtal::Args& a)
{
    // Every draw method takes one array argument, which the reader unpacks by fixed index; the
    // service's return value, 0 in all shown services, goes back to the script.
    return xtal::Result::Int(VRKTDrawSprite(AppOf<R>(r), VRKTReadSpriteArgs(a.Array(0))));
}

template <class R>
xtal::Result DrawSpriteRange(xtal::Runtime&, void* r, xtal::Args& a)
{
    return xtal::Result::Int(VRKTDrawSpriteRange(AppOf<R>(r), VRKTReadSpriteRangeArgs(a.Array(0))));
}

template <class R>
xtal::Result DrawFontString(xtal::Runtime&, void* r, xtal::Args& a)
{
    return xtal::Result::Int(VRKTDrawFontString(AppOf<R>(r), VRKTReadFontStringArgs(a.Array(0), false)));
}

template <class R>
xtal::Result DrawFontStringRandom(xtal::Runtime&, void* r, xtal::Args& a)
{
    // Passing true makes element 0 a character count instead of text.
    return xtal::Result::Int(VRKTDrawFontStringRandom(AppOf<R>(r), VRKTReadFontStringArgs(a.Array(0), true)));
}

template <class R>
xtal::Result DrawString(xtal::Runtime&, void* r, xtal::Args& a)
{
    return xtal::Result::Int(VRKTDrawString(AppOf<R>(r), VRKTReadStringArgs(a.Array(0))));
}

template <class R>
xtal::Result SetNextScene(xtal::Runtime&, void* r, xtal::Args& a)
{
    // Script scene changes always take the delayed path, with the second argument as the countdown
    // length.
    int32_t id = a.Int(0);
    int32_t frames = a.Int(1);
    if (CVRKT* app = AppOf<R>(r)) {
        app->SetNextSceneDelayed(id, frames);
    }
    return xtal::Result::Int(0);
}

template <class R>
xtal::Result FadeIn(xtal::Runtime&, void* r, xtal::Args& a)
{
    int32_t frames = a.Int(0);
    if (CVRKT* app = AppOf<R>(r)) {
        app->StartFadeIn(frames);
    }
    return xtal::Result::Int(0);
}

template <class R>
xtal::Result FadeOut(xtal::Runtime&, void* r, xtal::Args& a)
{
    int32_t frames = a.Int(0);
    if (CVRKT* app = AppOf<R>(r)) {
        app->StartFadeOut(frames);
    }
    return xtal::Result::Int(0);
}

template <class R>
xtal::Result PlayMusic(xtal::Runtime&, void* r, xtal::Args& a)
{
    VRKTPlayMusic(AppOf<R>(r), a.String(0));
    return xtal::Result::Undefined();
}

template <class R>
xtal::Result StopMusic(xtal::Runtime&, void* r, xtal::Args&)
{
    VRKTStopMusic(AppOf<R>(r));
    return xtal::Result::Undefined();
}

template <class R>
xtal::Result ResumeMusic(xtal::Runtime&, void* r, xtal::Args&)
{
    VRKTResumeMusic(AppOf<R>(r));
    return xtal::Result::Undefined();
}

template <class R>
xtal::Result PlaySound(xtal::Runtime&, void* r, xtal::Args& a)
{
    VRKTPlaySound(AppOf<R>(r), a.Int(0));
    return xtal::Result::Undefined();
}

template <class R>
xtal::Result SetBlur(xtal::Runtime&, void* r, xtal::Args& a)
{
    int32_t frames = a.Int(0);
    float amount = a.Float(1);
    int32_t alpha = a.Int(2);
    if (CVRKT* app = AppOf<R>(r)) {
        app->SetBlurState(frames, amount, alpha);
    }
    return xtal::Result::Undefined();
}

// Not a template: only the script data record has Rebirth.
xtal::Result Rebirth(xtal::Runtime&, void* r, xtal::Args&)
{
    static_cast<CVRKTScriptData*>(r)->Rebirth();
    return xtal::Result::Undefined();
}

// The five render passes of the main script object; a pass already running does nothing.
template <VRKTPass P>
xtal::Result RunPass(xtal::Runtime&, void* r, xtal::Args&)
{
    // The pass is a template argument, so each of the five render methods is its own function with
    // no argument to check.
    if (CVRKT* app = AppOf<CVRKTMainScript>(r)) {
        app->RunPass(P);
    }
    return xtal::Result::Undefined();
}

// The twelve methods both records share, in their common order up to SetBlur.
template <class R>
void DefineSharedMethods(xtal::ClassBuilder& b)
{
    // The numbers are argument counts: the draw methods take a single array, SetNextScene takes
    // the id and frames, SetBlur takes frames, amount and alpha.
    b.Method("DrawSprite", DrawSprite<R>, 1);
    b.Method("DrawSpriteRange", DrawSpriteRange<R>, 1);
    b.Method("DrawFontString", DrawFontString<R>, 1);
    b.Method("DrawString", DrawString<R>, 1);
    b.Method("SetNextScene", SetNextScene<R>, 2);
    b.Method("FadeIn", FadeIn<R>, 1);
    b.Method("FadeOut", FadeOut<R>, 1);
    b.Method("PlayMusic", PlayMusic<R>, 1);
    b.Method("StopMusic", StopMusic<R>, 0);
    b.Method("ResumeMusic", ResumeMusic<R>, 0);
    b.Method("PlaySound", PlaySound<R>, 1);
    b.Method("SetBlur", SetBlur<R>, 3);
}

// Fields are bound by offset, so the types and offsets here must match the record's declared
// fields; bool fields use VarBool.
void DefineScriptDataMembers(xtal::ClassBuilder& b)
{
    typedef CVRKTScriptData D;
    b.Var("joykey", xtal::VarInt, offsetof(D, joykey));
    b.Var("joykeyBefore", xtal::VarInt, offsetof(D, joykeyBefore));
    b.Var("Timer", xtal::VarInt, offsetof(D, Timer));
    b.Var("Sequence", xtal::VarInt, offsetof(D, Sequence));
    b.Var("SceneID", xtal::VarInt, offsetof(D, SceneID));
    b.Var("Cursor", xtal::VarInt, offsetof(D, Cursor));
    b.Var("InputShot", xtal::VarInt, offsetof(D, InputShot));
    b.Var("InputLaser", xtal::VarInt, offsetof(D, InputLaser));
    b.Var("InputSword", xtal::VarInt, offsetof(D, InputSword));
    b.Var("InputPause", xtal::VarInt, offsetof(D, InputPause));
    b.Var("PauseSequence", xtal::VarInt, offsetof(D, PauseSequence));
    b.Var("PauseFlag", xtal::VarBool, offsetof(D, PauseFlag));
    b.Var("ContinueSequence", xtal::VarInt, offsetof(D, ContinueSequence));
    b.Var("ContinueFlag", xtal::VarBool, offsetof(D, ContinueFlag));
    b.Var("ContinueCountDown", xtal::VarInt, offsetof(D, ContinueCountDown));
    b.Var("ContinueCount", xtal::VarInt, offsetof(D, ContinueCount));
    b.Var("Life", xtal::VarInt, offsetof(D, Life));
    b.Var("LifeMax", xtal::VarInt, offsetof(D, LifeMax));
    // The nine settings variables take their names and offsets from the mirror table, so adding a
    // row there also binds it here.
    for (int i = 0; i < VRKTSettingMirrorCount; ++i) {
        b.Var(VRKTSettingMirrorTable[i].variable, xtal::VarInt, VRKTSettingMirrorTable[i].field);
    }
    b.Var("StageClearSequence", xtal::VarInt, offsetof(D, StageClearSequence));
    b.Var("StageClearFlag", xtal::VarBool, offsetof(D, StageClearFlag));
    DefineSharedMethods<D>(b);
    b.Method("Rebirth", Rebirth, 0);
    // DrawFontStringRandom is bound only on the script data record, after the shared twelve.
    b.Method("DrawFontStringRandom", DrawFontStringRandom<D>, 1);
}

// The main script record gets only the first twelve fields, the shared methods and the five render
// passes; it has no continue, life, settings or stage-clear members.
void DefineMainScriptMembers(xtal::ClassBuilder& b)
{
    typedef CVRKTMainScript M;
    b.Var("joykey", xtal::VarInt, offsetof(M, joykey));
    b.Var("joykeyBefore", xtal::VarInt, offsetof(M, joykeyBefore));
    b.Var("Timer", xtal::VarInt, offsetof(M, Timer));
    b.Var("Sequence", xtal::VarInt, offsetof(M, Sequence));
    b.Var("SceneID", xtal::VarInt, offsetof(M, SceneID));
    b.Var("Cursor", xtal::VarInt, offsetof(M, Cursor));
    b.Var("InputShot", xtal::VarInt, offsetof(M, InputShot));
    b.Var("InputLaser", xtal::VarInt, offsetof(M, InputLaser));
    b.Var("InputSword", xtal::VarInt, offsetof(M, InputSword));
    b.Var("InputPause", xtal::VarInt, offsetof(M, InputPause));
    b.Var("PauseSequence", xtal::VarInt, offsetof(M, PauseSequence));
    b.Var("PauseFlag", xtal::VarBool, offsetof(M, PauseFlag));
    DefineSharedMethods<M>(b);
    b.Method("RenderBefore", RunPass<VRKTPassBefore>, 0);
    b.Method("Render", RunPass<VRKTPassRender>, 0);
    b.Method("RenderAfter", RunPass<VRKTPassAfter>, 0);
    b.Method("PostProcess", RunPass<VRKTPassPostProcess>, 0);
    b.Method("RenderLayout", RunPass<VRKTPassLayout>, 0);
}

// Looks the class up in the current runtime, giving a null handle when there is none.
xtal::Handle ClassOf(const xtal::ClassSymbol& symbol)
{
    xtal::Runtime* runtime = xtal::Current();
    return runtime ? runtime->Class(symbol) : xtal::Handle();
}

// Null when the application, its script object or that object's runtime is missing.
xtal::Runtime* RuntimeOf(CVRKT* app)
{
    CMirqScript* script = app ? app->GetScript() : nullptr;
    return script ? script->GetRuntime() : nullptr;
}

// The module's function, or a null handle when there is none to call.
xtal::Handle FindFunction(CVRKT* app, int32_t slot, const char* function)
{
    CMirqScript* script = app ? app->GetScript() : nullptr;
    if (!script || !RuntimeOf(app)) {
        return xtal::Handle();
    }
    xtal::Handle module = script->GetScript(slot);
    if (!module) {
        return xtal::Handle();
    }
    xtal::Handle fn = RuntimeOf(app)->Member(module, function);
    // An undefined member becomes a null handle, so callers test IsNull only.
    return fn.IsUndefined() ? xtal::Handle() : fn;
}

} // namespace

// Each symbol holds the script class name, the constructor definer and the member definer; the
// opening symbol has neither, so only its name is registered.
const xtal::ClassSymbol VRKTScriptDataSymbol = { "CVRKTScriptData", VRKTDefineRecordConstructor<CVRKTScriptData>, DefineScriptDataMembers };
const xtal::ClassSymbol VRKTMainScriptSymbol = { "CVRKTMainScript", VRKTDefineRecordConstructor<CVRKTMainScript>, DefineMainScriptMembers };
const xtal::ClassSymbol VRKTOpeningSymbol = { "CVRKTOpening", nullptr, nullptr };

xtal::Handle GetOpeningClass()
{
    return ClassOf(VRKTOpeningSymbol);
}

xtal::Handle GetScriptDataClass()
{
    return ClassOf(VRKTScriptDataSymbol);
}

xtal::Handle GetMainScriptClass()
{
    return ClassOf(VRKTMainScriptSymbol);
}

// A borrowed wrapper: the record stays with its owner, and the caller must revoke the handle once
// the script is done with it.
xtal::Handle WrapScriptData(CVRKTScriptData* record)
{
    xtal::Runtime* runtime = xtal::Current();
    return runtime ? runtime->WrapBorrowed(VRKTScriptDataSymbol, record) : xtal::Handle();
}

void VRKTCallScript(CVRKT* app, CVRKTScriptData* record, const char* function)
{
    if (!record) {
        return;
    }
    // Uses the module slot the record holds and the script data class.
    VRKTCallScript(app, record->GetModuleSlot(), function, VRKTScriptDataSymbol, record);
}

void VRKTCallScript(CVRKT* app, int32_t slot, const char* function, const xtal::ClassSymbol& symbol, void* record)
{
    xtal::Handle fn = FindFunction(app, slot, function);
    if (fn.IsNull()) {
        return;
    }
    xtal::Runtime* runtime = RuntimeOf(app);
    // The runtime is non-null here, since FindFunction returns a function only when RuntimeOf
    // found one.
    xtal::Handle wrapper = runtime->WrapBorrowed(symbol, record);
    // The runtime reported why it could not wrap (out of memory): this call is skipped.
    if (wrapper.IsNull()) {
        return;
    }
    // The call's result is not used.
    runtime->Call(fn, wrapper);
    // The record is the caller's: a script that kept the object gets an error, not the record.
    runtime->Revoke(wrapper);
}

void VRKTCallScript(CVRKT* app, int32_t slot, const char* function)
{
    xtal::Handle fn = FindFunction(app, slot, function);
    if (!fn.IsNull()) {
        // A function was found, so RuntimeOf is non-null, as in the overload above.
        RuntimeOf(app)->Call(fn);
    }
}

VRKTModuleState VRKTCheckModule(CVRKT* app, const char* module, const char* function)
{
    CMirqScript* script = app ? app->GetScript() : nullptr;
    // A missing script object or a null module name counts as not listed, like a name FindScript
    // cannot find.
    int32_t slot = script && module ? script->FindScript(module) : -1;
    if (slot < 0) {
        return VRKTModuleNotListed;
    }
    // The list names the module, but its slot holds no compiled module.
    if (!script->GetScript(slot)) {
        return VRKTModuleNotLoaded;
    }
    return FindFunction(app, slot, function).IsNull() ? VRKTModuleNoFunction : VRKTModuleRuns;
}

void VRKTLogModule(VRKTModuleState state, const std::string& namer, const char* module, const char* function)
{
    std::string why;
    // VRKTModuleRuns returns before anything is logged, so only failures reach the log.
    switch (state) {
    case VRKTModuleRuns:
        return;
    case VRKTModuleNotListed:
        why = "はスクリプトリストにありません。";
        break;
    case VRKTModuleNotLoaded:
        why = "は読み込まれていません。";
        break;
    case VRKTModuleNoFunction:
        why = std::string("に関数[") + (function ? function : "") + "]がありません。";
        break;
    }
    // Null module and function names print as empty text; for example a missing function gives
    // namer, module, then the no-function reason naming that function.
    std::string text = namer + "のスクリプト[" + (module ? module : "") + "]" + why;
    MirqLogCode(MIRQ_CODE_MESSAGE, "VRKTLogModule", text.c_str());
}

int32_t VRKTFindSceneModule(CVRKT* app, const char* module, const char* function, const char* scene)
{
    CMirqScript* script = app ? app->GetScript() : nullptr;
    if (!script) {
        return -1;
    }
    VRKTLogModule(VRKTCheckModule(app, module, function), scene, module, function);
    // The slot is returned even when the check failed, so a scene gets a slot whose calls simply
    // do nothing.
    return script->FindScript(module);
}

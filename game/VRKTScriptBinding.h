// The game's records as script classes, the class names every module gets, and the
// steps by which a scene calls a function of its module.
#pragma once
#include "xtal.h"

#include <cstdint>
#include <new>
#include <string>

class CVRKT;
class CVRKTScriptData;

extern const xtal::ClassSymbol VRKTScriptDataSymbol;
extern const xtal::ClassSymbol VRKTMainScriptSymbol;
extern const xtal::ClassSymbol VRKTOpeningSymbol;

// The class objects of the current runtime.
xtal::Handle GetOpeningClass();
xtal::Handle GetScriptDataClass();
xtal::Handle GetMainScriptClass();

// The zero-argument constructor of a bound record: the by-value object builds the record
// inside itself with the record's script-side constructor.
template <class R>
void VRKTDefineRecordConstructor(xtal::ClassBuilder& builder)
{
    builder.Constructor(sizeof(R), [](void* memory) { new (memory) R(); },
                        [](void* memory) { static_cast<R*>(memory)->~R(); });
}

// A by-reference object for a game-owned record; the caller revokes it after the call.
xtal::Handle WrapScriptData(CVRKTScriptData* record);

// The orders in which a load and a reload define the four class names on a module; the
// scene table defines them, as one is the gameplay's enemy record.
enum VRKTClassNameOrder {
    VRKTClassNamesLoad,
    VRKTClassNamesReload,
};
void VRKTDefineClassNames(xtal::Runtime& runtime, const xtal::Handle& module, VRKTClassNameOrder order);

// Calls the function of the record's module with the record lent for the call; nothing
// when the slot holds no module or the module has no such function, or when the record
// could not be wrapped (the runtime logs why).
void VRKTCallScript(CVRKT* app, CVRKTScriptData* record, const char* function);
// The same for a record of any bound class, lent to the function of the module in slot.
void VRKTCallScript(CVRKT* app, int32_t slot, const char* function, const xtal::ClassSymbol& symbol, void* record);
// Calls the function of a module with no argument ("Initialize").
void VRKTCallScript(CVRKT* app, int32_t slot, const char* function);

// Whether the function of a named module can run, and if not, why: the script list does not
// name the module, its file did not load, or it has no such function.
enum VRKTModuleState {
    VRKTModuleRuns,
    VRKTModuleNotListed,
    VRKTModuleNotLoaded,
    VRKTModuleNoFunction,
};
VRKTModuleState VRKTCheckModule(CVRKT* app, const char* module, const char* function);
// Logs why a module cannot run, with who named it ("タイトル", "[.\data\placement01.txt]の3行目"):
// "Err :<namer>のスクリプト[<module>]はスクリプトリストにありません。" and the like.
void VRKTLogModule(VRKTModuleState state, const std::string& namer, const char* module, const char* function);
// The slot of the module a scene calls; when the function it calls every frame cannot run,
// the log says why, naming the module and the scene. -1 when the list does not name it.
int32_t VRKTFindSceneModule(CVRKT* app, const char* module, const char* function, const char* scene);

// The interpreter's state and the operations shared by its parts.
#pragma once
#include "xenv.h"
#include "xmessages.h"
#include "xobject.h"
#include "xtal.h"

#include <string>
#include <vector>

namespace xtal {

const int kMaxFrames = 1000;         // script call depth
const int kMaxNativeDepth = 120;     // nested entries into the interpreter from C++
const size_t kStackSize = 1 << 15;   // registers of all frames together

enum FrameFlags : uint32_t {
    FF_ENTRY = 1,         // returning from this frame leaves the interpreter loop
    FF_CONSTRUCTOR = 2,   // the result is the new instance, not what initialize returns
};

struct Frame {
    ClosureObj* cl;
    const uint32_t* pc;
    Value* base;
    Value thisv;
    uint32_t flags;
};

struct Handler {
    int32_t frame;        // index of the frame that set it
    const uint32_t* pc;   // start of the catch code
    uint8_t reg;          // register that receives the exception
};

// Thrown through C++ frames; the exception itself waits in VM::pending.
struct ScriptThrow {
};

struct StringTable {
    std::vector<StringObj*> slots;
    uint32_t count = 0;
};

struct VM {
    Runtime* api = nullptr;
    Setting setting;
    FilesystemLib defaultFilesystem;
    CStdioStdStreamLib defaultStream;
    SJISChCodeLib defaultChCode;
    const char* const* messages = kMessagesEnglish;

    // heap
    Obj* objects = nullptr;
    size_t bytes = 0;
    size_t threshold = 1 << 20;
    size_t minThreshold = 1 << 20;   // tests set 0 to collect at every safe point
    size_t memoryLimit = 0;
    size_t objectCount = 0;
    std::vector<Obj*> gray;
    StringTable strings;
    bool shuttingDown = false;

    // interpreter
    Value* stack = nullptr;
    Value* stackEnd = nullptr;
    Value* hostTop = nullptr;     // first register free for a call from C++
    Value* stackHigh = nullptr;   // highest register written since the last collection
    Frame frames[kMaxFrames];
    int nframes = 0;
    std::vector<Handler> handlers;
    int nativeDepth = 0;
    int64_t budget = 0;
    int64_t budgetPerCall = 0;
    uint32_t epoch = 1;           // bumped whenever a member table changes or a table object dies
    Value pending;                // the exception on its way out
    bool pendingFatal = false;    // budget or memory: no script handler may catch it
    MessageId pendingFatalId = MSG_BUDGET;
    bool pendingLocated = false;
    std::string pendingFile;
    int32_t pendingLine = 0;
    std::vector<Value> tempRoots;

    // builtins
    ModuleObj* lib = nullptr;
    ClassObj* anyClass = nullptr;
    ClassObj* classOf[T_COUNT] = {};
    ClassObj* funClass = nullptr;
    ClassObj* methodClass = nullptr;
    ClassObj* lambdaClass = nullptr;
    ClassObj* exceptionClass = nullptr;
    ClassObj* runtimeErrorClass = nullptr;
    ClassObj* argumentErrorClass = nullptr;
    ClassObj* typeErrorClass = nullptr;
    std::vector<std::pair<const ClassSymbol*, ClassObj*>> boundClasses;
    std::vector<StringObj*> names;   // interned names the interpreter uses, kept alive

    StringObj* sInitialize = nullptr;
    StringObj* sToS = nullptr;
    StringObj* sIvarInit = nullptr;

    // host
    Handle* handles = nullptr;
    ErrorHandler errorHandler = nullptr;
    void* errorContext = nullptr;
    bool hadError = false;
    ErrorInfo lastError;
};

// Keeps a value alive while C++ holds it across a call into script.
struct TempRoot {
    TempRoot(VM& vm, const Value& v) : m_vm(vm) { m_vm.tempRoots.push_back(v); }
    ~TempRoot() { m_vm.tempRoots.pop_back(); }
    VM& m_vm;
};

// heap (xgc.cpp)
void* AllocObject(VM& vm, Tag type, size_t size);
StringObj* NewString(VM& vm, const char* bytes, size_t length);
StringObj* NewString(VM& vm, const std::string& bytes);
StringObj* NewString(VM& vm, const char* a, size_t na, const char* b, size_t nb);   // a then b
StringObj* Intern(VM& vm, const char* bytes, size_t length);
StringObj* Intern(VM& vm, const char* text);
StringObj* FindInterned(VM& vm, const char* bytes, size_t length);
ArrayObj* NewArray(VM& vm, size_t count);
MapObj* NewMap(VM& vm);
ProtoObj* NewProto(VM& vm);
ClosureObj* NewClosure(VM& vm, ProtoObj* proto);
CellObj* NewCell(VM& vm, const Value& v);
NativeObj* NewNative(VM& vm, const char* name, NativeFn fn, int minArgs, int maxArgs);
ClassObj* NewClass(VM& vm, StringObj* name, ClassObj* base, uint8_t kind);
InstanceObj* NewInstance(VM& vm, ClassObj* cls);
BoundObj* NewBound(VM& vm, ClassObj* cls, bool byValue);
ModuleObj* NewModule(VM& vm, StringObj* name);
ValuesObj* NewValues(VM& vm, const Value* items, uint32_t count);
IterObj* NewIter(VM& vm, uint8_t kind, const Value& source);
void ChargeMemory(VM& vm, size_t bytes);       // checks the limit before an allocation
void GrowObject(VM& vm, Obj* o, size_t bytes);  // growth inside an object: counted, may raise out of memory
void ShrinkObject(VM& vm, Obj* o, size_t bytes);
void GrowArray(VM& vm, ArrayObj* a, size_t more);      // before adding items
void ShrinkArray(VM& vm, ArrayObj* a, size_t fewer);   // after removing items
void CheckGC(VM& vm);                          // collects at a safe point when due
void Collect(VM& vm);
void FreeAll(VM& vm);

// maps (xtable.cpp)
bool KeyEquals(const Value& a, const Value& b);
const Value* MapFind(const MapObj* m, const Value& key);
void MapSet(VM& vm, MapObj* m, const Value& key, const Value& value);
bool MapErase(VM& vm, MapObj* m, const Value& key);
void MapClear(VM& vm, MapObj* m);

// errors (xvm.cpp)
[[noreturn]] void Raise(VM& vm, ClassObj* cls, MessageId id, const std::string& a1 = std::string(),
    const std::string& a2 = std::string(), const std::string& a3 = std::string());
[[noreturn]] void RaiseFatal(VM& vm, MessageId id);
void PendFatal(VM& vm, MessageId id);   // the same error in flight, for a caller that throws it on
// Records the file and line of the error in flight from the innermost frame, once.
void Locate(VM& vm);
[[noreturn]] void ThrowValue(VM& vm, const Value& v);
Value MakeException(VM& vm, ClassObj* cls, const std::string& message);
std::string ExceptionMessage(VM& vm, const Value& exc);

// interpreter (xvm.cpp)
Value CallNative(VM& vm, NativeObj* n, const Value& self, Value* args, int count);
void ClearPending(VM& vm);
// Calls f with this and the arguments from C++; throws ScriptThrow on a script error.
Value CallValue(VM& vm, const Value& f, const Value& self, const Value* args, int count);
Value Send(VM& vm, const Value& receiver, StringObj* name, const Value* args, int count);

// classes and members (xclass.cpp)
ClassObj* ClassOf(VM& vm, const Value& v);
const char* TypeName(VM& vm, const Value& v);
bool IsSubclass(const ClassObj* cls, const ClassObj* base);
bool IsInstance(VM& vm, const Value& v, const ClassObj* cls);
// Where a member lookup landed: the slot, the class that holds it and its visibility.
struct MemberHit {
    Value* slot = nullptr;
    ClassObj* owner = nullptr;
    uint8_t access = ACC_PUBLIC;
};
MemberHit FindClassMemberHit(ClassObj* cls, const StringObj* name);
MemberHit FindMemberHit(const Value& target, const StringObj* name);
MemberHit LookupSend(VM& vm, const Value& receiver, const StringObj* name);
// Code written in the body of caller (null outside every class) may use the member found.
bool CanAccess(const ClassObj* caller, const MemberHit& hit);
void CheckAccess(VM& vm, const ClassObj* caller, const MemberHit& hit, const StringObj* name);
Value* FindClassMember(ClassObj* cls, const StringObj* name);
// The member a send finds on this receiver, or null.
Value* LookupSendMember(VM& vm, const Value& receiver, const StringObj* name);
Value* FindNamespaceMember(ModuleObj* m, const StringObj* name);
// The member that "target::name" reads, or null.
Value* FindMember(const Value& target, const StringObj* name);
InstanceObj* NewInstanceWithDefaults(VM& vm, ClassObj* cls);   // instance variables at their constant defaults
Value Instantiate(VM& vm, ClassObj* cls, const Value* args, int count);
void* RecordOf(VM& vm, BoundObj* b, const char* what);
ClassObj* BindClass(VM& vm, const ClassSymbol& symbol);

// conversions and printing (xlib.cpp)
int32_t ToInt(VM& vm, const Value& v, const char* what);
float ToFloat(VM& vm, const Value& v, const char* what);
int32_t FloatToInt(float f);
std::string ToStr(VM& vm, const Value& v);
bool ValueEquals(VM& vm, const Value& a, const Value& b);
void InstallBuiltins(VM& vm);
void Write(VM& vm, const std::string& bytes);

} // namespace xtal

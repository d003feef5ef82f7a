// The interpreter's state and the operations shared by its parts.
#pragma once
#include "xtal.h"
#include "xmessages.h"
#include "xobject.h"
#include "xhost.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Paths kept out of the interpreter loop, so that its hot paths keep their registers: the
// rare ones cold, the common ones (maps, mixed Int and Float) only not inlined.
#if defined(__GNUC__)
#define XTAL_COLD __attribute__((noinline, cold))
#define XTAL_NOINLINE __attribute__((noinline))
#define XTAL_LIKELY(x) __builtin_expect(!!(x), 1)
#else
#define XTAL_COLD
#define XTAL_NOINLINE
#define XTAL_LIKELY(x) (x)
#endif

namespace xtal {

// ======================================================================================
// Limits
// ======================================================================================

const int kMaxFrames = 1000;         // script call depth
// Levels of C++ recursion of every kind together (README, "Depth"): what the smallest
// stack that runs scripts holds many times over.
const int kMaxCLevels = 200;
const size_t kStackSize = 1 << 15;   // registers of all frames together
const size_t kMaxSpreadArgs = 200;   // arguments one call may take from a spread list
const size_t kMaxSourceBytes = 256 << 10;   // one module's source: the compiler needs many times its size
const size_t kHostReserve = 64 << 10;       // what the host may make past the memory limit (xgc.cpp, Room)
const uint32_t kMaxClassDepth = 100;       // classes in the longest line from a class to a root

// ======================================================================================
// Frames and handlers
// ======================================================================================

enum FrameFlags : uint32_t {
    FF_ENTRY = 1,         // returning from this frame leaves the interpreter loop
    FF_CONSTRUCTOR = 2,   // the result is the new instance, not what initialize returns
    FF_FIBER = 4,         // the first frame of the running fiber: returning ends it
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

// ======================================================================================
// The runtime's state
// ======================================================================================

// The operator methods an object may define.
enum OpMethod : uint8_t {
    OPM_ADD, OPM_SUB, OPM_MUL, OPM_DIV, OPM_MOD, OPM_CAT, OPM_AND, OPM_OR, OPM_XOR, OPM_SHL, OPM_SHR, OPM_USHR,
    OPM_ADD_ASSIGN, OPM_SUB_ASSIGN, OPM_MUL_ASSIGN, OPM_DIV_ASSIGN, OPM_MOD_ASSIGN, OPM_CAT_ASSIGN,
    OPM_AND_ASSIGN, OPM_OR_ASSIGN, OPM_XOR_ASSIGN, OPM_SHL_ASSIGN, OPM_SHR_ASSIGN, OPM_USHR_ASSIGN,
    OPM_NEG, OPM_POS, OPM_COM, OPM_EQ, OPM_LT, OPM_AT, OPM_SET_AT, OPM_CALL, OPM_INC, OPM_DEC, OPM_IN,
    OPM_RANGE, OPM_TO_ARRAY, OPM_TO_MAP,
    OPM_COUNT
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
    uint64_t allocSerial = 0;     // objects made so far
    bool collectAtLimitAlways = false;   // tests: that collection before every fourth allocation
    bool collectHarshest = false;        // tests: that collection before every allocation, freed memory poisoned
    // The pin stack (README, "Rooting"): what C++ may hold without a register. Each native
    // routine and each entry into the interpreter owns the pins above where it started.
    std::vector<Obj*> pins;       // pins.size() slots, npins of them in use
    size_t npins = 0;
    size_t pinBase = 0;           // where the innermost interpreter entry's pins start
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
    int nativeDepth = 0;          // entries into the interpreter running
    int cLevels = 0;              // levels of C++ recursion running (CLevel)
    FiberObj* fiber = nullptr;    // the innermost running fiber
    int64_t budget = 0;
    uint64_t workUnits = 0;       // work below one step, carried to the next charge
    bool assertions = true;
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
    ClassObj* iterableClass = nullptr;
    ClassObj* assertionClass = nullptr;
    std::vector<std::pair<const ClassSymbol*, ClassObj*>> boundClasses;
    std::vector<StringObj*> names;   // interned names the interpreter uses, kept alive

    StringObj* sInitialize = nullptr;
    StringObj* sToS = nullptr;
    StringObj* sIvarInit = nullptr;
    StringObj* sEach = nullptr;
    StringObj* sBlockFirst = nullptr;
    StringObj* sBlockNext = nullptr;
    StringObj* sBlockBreak = nullptr;
    StringObj* opNames[OPM_COUNT] = {};

    // host
    Handle* handles = nullptr;
    ErrorHandler errorHandler = nullptr;
    void* errorContext = nullptr;
    bool hadError = false;
    ErrorInfo lastError;
};

// Keeps a value alive while C++ holds it across a call into script, where the value
// changes (TempRoot::Set); a value that stays the same is pinned (Pin).
struct TempRoot {
    TempRoot(VM& vm, const Value& v) : m_vm(vm), m_at(vm.tempRoots.size()) { m_vm.tempRoots.push_back(v); }
    ~TempRoot() { m_vm.tempRoots.pop_back(); }
    void Set(const Value& v) { m_vm.tempRoots[m_at] = v; }   // roots v instead
    VM& m_vm;
    size_t m_at;
};

// ======================================================================================
// Charging the budget
// ======================================================================================

// The budget: a step is one back jump, call or library call; other work is charged in
// units, so that a step stands for about the same time whatever it is.
const uint64_t kUnitsPerStep = 256;
const uint64_t kUnitsPerByte = 1;          // copied, compared or allocated
const uint64_t kUnitsPerTextByte = 4;      // of a text built in C++: copied again as it grows and into its String
const uint64_t kUnitsPerCharByte = 16;     // walked character by character
const uint64_t kUnitsPerElement = 128;     // an element compared or converted
const uint64_t kUnitsPerStepOfLoop = 256;  // a step of a library loop
const uint64_t kUnitsPerObject = 128;      // an allocation, besides its bytes
const uint64_t kUnitsPerProbe = 64;        // a slot of a map's index or a class of a chain looked at
const int64_t kStepsPerUnwind = 200;       // an error caught after unwinding C++ frames
const int64_t kStepsPerCallback = 16;      // entering the interpreter from the library

// A block of kFreshBlockBytes or more is new memory from the system: the C library maps it
// anew and gives it back when it is freed, so each of its pages is handed out and zeroed
// again, which costs far more than a copy of it (on a virtual machine tens of times more).
// Its bytes cost kUnitsPerFreshByte besides what their work costs.
const size_t kFreshBlockBytes = 128 * 1024;
const uint64_t kUnitsPerFreshByte = 32;

// What n bytes new in a block that now holds block bytes cost as memory.
inline uint64_t UnitsOfNewBytes(size_t block, size_t n)
{
    return block >= kFreshBlockBytes ? n * (kUnitsPerByte + kUnitsPerFreshByte) : n * kUnitsPerByte;
}

// Every instruction is paid for before it runs, an eighth of a step each: a frame pays for
// its function's whole code when it is pushed, and a back jump for the code it jumps back
// over, which is the next pass of its loop. Without a back jump no instruction of a frame
// runs twice, so nothing runs between two charges that they did not pay for.
const int kInstructionsPerStepLog2 = 3;

// What n instructions cost: a step for each eighth, and one for the jump or the call itself.
inline int64_t StepsOfCode(size_t n)
{
    return 1 + static_cast<int64_t>(n >> kInstructionsPerStepLog2);
}

[[noreturn]] void RaiseFatal(VM& vm, MessageId id);

inline void ChargeSteps(VM& vm, int64_t steps)
{
    vm.budget -= steps;
    if (vm.budget < 0) {
        RaiseFatal(vm, MSG_BUDGET);
    }
}

// Charges work done for a running script; out of budget ends the call.
inline void ChargeWork(VM& vm, uint64_t units)
{
    if (vm.nativeDepth <= 0) {
        return;
    }
    vm.workUnits += units;
    if (vm.workUnits >= kUnitsPerStep) {
        vm.budget -= static_cast<int64_t>(vm.workUnits / kUnitsPerStep);
        vm.workUnits %= kUnitsPerStep;
        if (vm.budget < 0) {
            RaiseFatal(vm, MSG_BUDGET);
        }
    }
}

// ======================================================================================
// Pins and safe points
// ======================================================================================

void GrowPins(VM& vm);

// Keeps o alive until the innermost native routine or pin scope ends.
inline void Pin(VM& vm, Obj* o)
{
    if (vm.npins == vm.pins.size()) {
        GrowPins(vm);
    }
    vm.pins.data()[vm.npins++] = o;
}

inline void Pin(VM& vm, const Value& v)
{
    if (v.IsObject()) {
        Pin(vm, v.o);
    }
}

// What was pinned inside it is unpinned at its end: a native routine's frame, or one
// pass of a library loop that calls back into script.
struct PinScope {
    explicit PinScope(VM& vm) : m_vm(vm), m_at(vm.npins) {}
    ~PinScope() { m_vm.npins = m_at; }
    PinScope(const PinScope&) = delete;
    PinScope& operator=(const PinScope&) = delete;
    VM& m_vm;
    size_t m_at;
};

// A safe point in the interpreter: every value the script holds is in a register, so
// what this entry into the interpreter pinned goes; the pins of the C++ below stay.
inline void SafePoint(VM& vm)
{
    vm.npins = vm.pinBase;
}

// ======================================================================================
// Memory and objects
// ======================================================================================

// Tests: a collection, as at the limit, before every allocation and at every safe point,
// and what it frees filled with a pattern.
inline void CollectHarshest(VM& vm)
{
    vm.minThreshold = 0;
    vm.threshold = 0;
    vm.collectHarshest = true;
}

// memory (xmem.cpp)
// Collects at the limit; past the room left (the host's reserve included), out of memory.
void AccountAtLimit(VM& vm, size_t size);

// Every allocation is charged by its size, small ones included: a loop that makes many
// small objects or copies a growing string costs what it does; size bytes new in a block
// that then holds block bytes (a large one is fresh memory). Before the limit is given as
// out of memory, the garbage goes. Inline: every object made passes it.
inline void Account(VM& vm, size_t size, uint64_t units, size_t block)
{
    bool atLimit = vm.memoryLimit && size > vm.memoryLimit - std::min(vm.bytes, vm.memoryLimit);
    if (!vm.shuttingDown && (atLimit || vm.collectHarshest || (vm.collectAtLimitAlways && vm.allocSerial % 4 == 0))) {
        AccountAtLimit(vm, size);
    }
    ChargeWork(vm, units + UnitsOfNewBytes(block, size));
}

// A new object's block, zeroed, on the heap's list and pinned.
inline void* AllocObject(VM& vm, Tag type, size_t size)
{
    Account(vm, size, kUnitsPerObject, size);
    void* mem = std::calloc(1, size);
    if (!mem) {
        RaiseFatal(vm, MSG_OUT_OF_MEMORY);
    }
    Obj* o = static_cast<Obj*>(mem);
    o->type = type;
    o->bytes = static_cast<uint32_t>(size);
    o->gcNext = vm.objects;
    vm.objects = o;
    vm.bytes += size;
    ++vm.objectCount;
    ++vm.allocSerial;
    Pin(vm, o);
    return mem;
}
void ChargeMemory(VM& vm, size_t bytes);       // checks the limit before an allocation
// A text being built in C++: its whole size within the limit, what was appended charged.
void ChargeText(VM& vm, size_t total, size_t appended);
void GrowObject(VM& vm, Obj* o, size_t bytes);  // growth inside an object: counted, may raise out of memory
void ShrinkObject(VM& vm, Obj* o, size_t bytes);
void GrowArray(VM& vm, ArrayObj* a, size_t more);      // before adding items
void ShrinkArray(VM& vm, ArrayObj* a, size_t fewer);   // after removing items

// texts (xstring.cpp)
StringObj* NewString(VM& vm, const char* bytes, size_t length);
StringObj* NewString(VM& vm, const std::string& bytes);
StringObj* NewString(VM& vm, const char* a, size_t na, const char* b, size_t nb);   // a then b
StringObj* Intern(VM& vm, const char* bytes, size_t length);
StringObj* Intern(VM& vm, const char* text);
StringObj* FindInterned(VM& vm, const char* bytes, size_t length);
void RebuildStrings(StringTable& t, size_t capacity);   // the collector drops dead names

// objects (xobject.cpp)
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
RangeObj* NewRange(VM& vm, const Value& lo, const Value& hi, uint8_t kind);
ArgsObj* NewArgs(VM& vm);
FiberObj* NewFiber(VM& vm, ClosureObj* body);

// the collector (xgc.cpp)
void CheckGC(VM& vm);                          // collects at a safe point when due
void Collect(VM& vm);
void CollectFrom(VM& vm, bool atLimit);   // atLimit: between safe points, keeping what C++ may hold
void CollectAtLimit(VM& vm);              // an allocation past the limit: only inside a script call
void FreeAll(VM& vm);

// maps (xtable.cpp)
// The first n bytes of a and b compared as memcmp does, charged by what it walks.
int CompareBytes(VM& vm, const char* a, const char* b, size_t n);
bool KeyEquals(VM& vm, const Value& a, const Value& b);   // texts charged by what they walk
const Value* MapFind(VM& vm, const MapObj* m, const Value& key);
void MapSet(VM& vm, MapObj* m, const Value& key, const Value& value);
bool MapErase(VM& vm, MapObj* m, const Value& key);
void MapClear(VM& vm, MapObj* m);

// ======================================================================================
// Errors and C++ depth
// ======================================================================================

// errors (xcall.cpp)
[[noreturn]] void Raise(VM& vm, ClassObj* cls, MessageId id, const std::string& a1 = std::string(),
    const std::string& a2 = std::string(), const std::string& a3 = std::string());
[[noreturn]] void RaiseFatal(VM& vm, MessageId id);
void PendFatal(VM& vm, MessageId id);   // the same error in flight, for a caller that throws it on
// Records the file and line of the error in flight from the innermost frame, once.
void Locate(VM& vm);
[[noreturn]] void ThrowValue(VM& vm, const Value& v);
void PendValue(VM& vm, const Value& v);   // v in flight as ThrowValue would throw it
Value MakeException(VM& vm, ClassObj* cls, const std::string& message);
// An exception's message, file and line, where its class placed them; null for any other value.
Value* ExceptionFields(VM& vm, const Value& v);
std::string ExceptionMessage(VM& vm, const Value& exc);
void ClearPending(VM& vm);
[[noreturn]] XTAL_COLD void RaiseNoMember(VM& vm, const Value& recv, StringObj* name);
// After a throw out of the instruction at pc of the interpreter entry whose first frame
// is entry: where it happened, then a handler if one of that entry's frames takes it.
bool Recover(VM& vm, int entry, const uint32_t* pc);

// The one bound on C++ depth, as Lua's count of C calls: every way the runtime recurses in
// C++ (a call from C++, an entry into the interpreter, a conversion or comparison of a
// nested value, an iterator over another) holds a level while it runs. Past the bound, an
// error of the innermost script line; the levels go as the error unwinds.
[[noreturn]] XTAL_COLD void RaiseCLevels(VM& vm, MessageId id);

struct CLevel {
    explicit CLevel(VM& vm, MessageId id = MSG_CALL_DEPTH) : m_vm(vm)
    {
        if (++vm.cLevels > kMaxCLevels) {
            RaiseCLevels(vm, id);
        }
    }
    ~CLevel() { --m_vm.cLevels; }
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;
    VM& m_vm;
};

// Room for one more level, checked before a frame is pushed: the error belongs to the caller's line.
inline void CheckCLevel(VM& vm)
{
    if (vm.cLevels >= kMaxCLevels) {
        Raise(vm, vm.runtimeErrorClass, MSG_CALL_DEPTH);
    }
}

// ======================================================================================
// Calls and fibers
// ======================================================================================

// arguments (xcall.cpp)
[[noreturn]] void RaiseArgCount(VM& vm, const std::string& name, int min, int max, int given);
std::string ProtoName(const ProtoObj* p);
// Checks the count and fills the parameters that were not given.
void PrepareArgs(VM& vm, ProtoObj* p, Value* args, int nargs);
// Replaces the value at base[npos] with what it spreads into: the items of an Array or
// Values, or the positional then the named arguments of Arguments (their names added to
// names). The count of arguments there are now.
XTAL_COLD int SpreadArgs(VM& vm, Value* base, int npos, std::vector<StringObj*>& names);
// The names of a call's named arguments, from their constant.
std::vector<StringObj*> NamesOf(const Value& k);

// Room for one more frame of p whose registers start at base.
inline void CheckRoom(VM& vm, const ProtoObj* p, const Value* base)
{
    if (vm.nframes >= kMaxFrames || base + p->maxRegs + 1 > vm.stackEnd) {
        Raise(vm, vm.runtimeErrorClass, MSG_CALL_DEPTH);
    }
}

// The call's step and all of the function's code are paid here, before the frame exists:
// out of budget is the caller's error, at its line.
inline Frame* PushFrame(VM& vm, ClosureObj* cl, Value* base, const Value& thisv, uint32_t flags)
{
    ChargeSteps(vm, cl->proto->entrySteps);
    CheckRoom(vm, cl->proto, base);
    Value* end = base + cl->proto->maxRegs;
    if (end > vm.stackHigh) {
        vm.stackHigh = end;
    }
    Frame* f = &vm.frames[vm.nframes++];
    f->cl = cl;
    f->pc = cl->proto->code.data();
    f->base = base;
    f->thisv = thisv;
    f->flags = flags;
    return f;
}

// fibers (xfiber.cpp)
// Resumes f with the arguments slot[1..nargs]: its frames go on the stack above slot,
// which its yield or return fills. False when f has ended: slot holds undefined.
bool ResumeFiber(VM& vm, FiberObj* f, Value* slot, int nargs, uint32_t flags);
// The running fiber stops at its top frame, whose register resumeReg receives the next
// resume's value; v goes to the resumer. True when the resume came from C++.
bool YieldFiber(VM& vm, const Value& v, int resumeReg);
// The running fiber's first frame returned.
void FinishFiber(VM& vm);
// Frames from n up are gone after an error: fibers running in them have ended.
void DropFrames(VM& vm, int n);
// Back to the start (reset), or ended (halt); a running fiber refuses.
void ResetFiber(VM& vm, FiberObj* f, bool halt);

// calls (xcall.cpp)
// Its result is not pinned: the interpreter stores it in a register at once; C++ that holds
// it across an allocation calls through CallValue instead.
Value CallNative(VM& vm, NativeObj* n, const Value& self, Value* args, int count);
// Calls f with this and the arguments from C++; throws ScriptThrow on a script error.
Value CallValue(VM& vm, const Value& f, const Value& self, const Value* args, int count);
Value Send(VM& vm, const Value& receiver, StringObj* name, const Value* args, int count);
// Calls the value in slot with slot[1..nargs] as arguments, from C++.
Value CallAt(VM& vm, Value* slot, int nargs, const Value& self);
// Calls the value in fn with fn[1..nargs], the last nnamed of them named by names, and self
// as this for a method. A script function or fiber gets its frame and the interpreter goes
// on in it: true. Anything else runs here and leaves its result in *fn: false.
XTAL_COLD bool StartCall(VM& vm, Value* fn, int nargs, int nnamed, StringObj* const* names, const Value& self);
XTAL_COLD bool CallNamed(VM& vm, Value* fn, int npos, int nnamed, const Value& namesK, const Value& self);
XTAL_COLD bool CallSpread(VM& vm, Value* fn, int npos, const Value& self);

// ======================================================================================
// The interpreter and iteration
// ======================================================================================

// A step charged and, when due, a collection; a safe point (a fiber's resume, and calls
// whose arguments C++ arranges before PushFrame charges the callee's code).
inline void BudgetAndGC(VM& vm)
{
    if (--vm.budget < 0) {
        RaiseFatal(vm, MSG_BUDGET);
    }
    if (vm.bytes > vm.threshold) {
        Collect(vm);
    }
    SafePoint(vm);
}

// interpreter (xvm.cpp)
// Runs the frames from entry up until the frame entry returns; its result.
Value Execute(VM& vm, int entry);
// Sends operator method m to an object (instance or bound) that has it; false when it has
// none. A result of undefined is an error unless result is false (op_set_at, op_call).
bool SendOperator(VM& vm, const Value& recv, OpMethod m, const Value* args, int count, Value& out, bool result = true);
bool Less(VM& vm, const Value& a, const Value& b);

// iteration (xiter.cpp)
// An iterator (T_ITER) over an iterable; a fresh copy when given an iterator.
Value MakeIter(VM& vm, const Value& v);
Value MakeIterFrom(VM& vm, const Value& v, int depth);
// The next values into out[0..n-1]: how many the step gave (at least 1), 0 at the end;
// each is pinned to the caller.
int IterStep(VM& vm, IterObj* it, Value* out, int n);
// The same into registers, which keep what it gives: nothing pinned (the interpreter's loops).
int IterStepToRegisters(VM& vm, IterObj* it, Value* out, int n);
// A loop left its iterator early: a script iterator's block_break runs.
void IterBreak(VM& vm, IterObj* it);
bool RangeContains(VM& vm, const Value& range, const Value& v);
Value ToArray(VM& vm, const Value& v);   // x[]
Value ToMap(VM& vm, const Value& v);     // x[:]
void InstallIterables(VM& vm);
int Compare(VM& vm, const Value& a, const Value& b);   // -1, 0 or 1 by Less

// ======================================================================================
// Classes and members
// ======================================================================================

// classes and members (xclass.cpp)
ClassObj* ClassOf(VM& vm, const Value& v);
const char* TypeName(VM& vm, const Value& v);
bool IsSubclass(const ClassObj* cls, const ClassObj* base);
// The class's bases in order: its member lookup order and its instances' layout.
void SetBases(ClassObj* c, const std::vector<ClassObj*>& bases);
void LayOut(ClassObj* c);   // again, once its own instance variables are counted
// Where owner's instance variables start in an instance of cls, or -1.
int64_t IvarStart(const ClassObj* cls, const ClassObj* owner);
// The same for a running script, charged for every ancestor it may look at.
int64_t FindIvarStart(VM& vm, const ClassObj* cls, const ClassObj* owner);
// Where the instance variables of cl's class start in self; an error when self has none.
uint32_t IvarIndex(VM& vm, const Value& self, const ClosureObj* cl);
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
// Builds a class from its description: name, singleton flag, defaults, accessors.
XTAL_COLD ClassObj* MakeClass(VM& vm, const Value& desc, const Value* base, int nbases);
// "C::name: v" outside the class: a new member of a script class, module or namespace.
XTAL_COLD void DefineMember(VM& vm, const Value& target, StringObj* name, const Value& v);
XTAL_COLD void SetMember(VM& vm, const Value& target, StringObj* name, const Value& v, const ClassObj* caller);
// A member of a script's class, its tables counted against the memory limit.
void AddClassMember(VM& vm, ClassObj* c, StringObj* name, const Value& v, uint8_t acc);

// ======================================================================================
// The library
// ======================================================================================

// formatting (xformat.cpp)
// fmt (a String) with printf-like conversions; "%(name)d" takes a named value, "%(1)d"
// a positional one by its index from 0.
std::string Format(VM& vm, const Value& fmt, const Value* args, int count, StringObj* const* names,
    const Value* named, int nnamed);

// conversions and printing (xlib.cpp)
int32_t ToInt(VM& vm, const Value& v, const char* what);
float ToFloat(VM& vm, const Value& v, const char* what);
int32_t FloatToInt(float f);
std::string ToStr(VM& vm, const Value& v);
bool ValueEquals(VM& vm, const Value& a, const Value& b);
void InstallBuiltins(VM& vm);
// White-box tests: every routine the library installs, from its own tables, as "Class::name",
// "module::name", "Class()" for a class that can be called, or the name of a global function.
std::vector<std::string> BuiltinNames(VM& vm);
void DefMethod(VM& vm, ClassObj* cls, const char* name, NativeFn fn, int minArgs, int maxArgs);
void Write(VM& vm, const std::string& bytes);

} // namespace xtal

// Values and heap objects of the runtime.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace xtal {

enum Tag : uint8_t {
    T_NULL,
    T_UNDEFINED,
    T_FALSE,
    T_TRUE,
    T_INT,
    T_FLOAT,
    T_EMPTY,      // never seen by scripts: a missing argument or an unset module member
    T_STRING,
    T_ARRAY,
    T_MAP,
    T_CLOSURE,
    T_NATIVE,
    T_CLASS,
    T_INSTANCE,
    T_BOUND,
    T_MODULE,
    T_VALUES,
    T_ITER,
    T_CELL,
    T_PROTO,
    T_FIBER,
    T_RANGE,
    T_ARGS,
    T_COUNT
};

struct Obj;
struct StringObj;
struct ArrayObj;
struct MapObj;
struct ClosureObj;
struct NativeObj;
struct ClassObj;
struct InstanceObj;
struct BoundObj;
struct ModuleObj;
struct ValuesObj;
struct IterObj;
struct CellObj;
struct ProtoObj;
struct FiberObj;
struct RangeObj;
struct ArgsObj;

struct Value {
    Tag tag;
    union {
        int32_t i;
        float f;
        Obj* o;
    };

    Value() : tag(T_NULL), o(nullptr) {}

    static Value Null() { return Value(); }
    static Value Undefined() { Value v; v.tag = T_UNDEFINED; return v; }
    static Value Empty() { Value v; v.tag = T_EMPTY; return v; }
    static Value Bool(bool b) { Value v; v.tag = b ? T_TRUE : T_FALSE; return v; }
    static Value Int(int32_t n) { Value v; v.tag = T_INT; v.i = n; return v; }
    static Value Float(float x) { Value v; v.tag = T_FLOAT; v.f = x; return v; }
    static Value Object(Tag t, Obj* p) { Value v; v.tag = t; v.o = p; return v; }

    bool IsObject() const { return tag >= T_STRING; }
    bool IsNumber() const { return tag == T_INT || tag == T_FLOAT; }
    // Only null, undefined and false are false: 0, 0.0, "" and [] are true.
    bool Truthy() const { return tag > T_FALSE; }

    StringObj* Str() const { return reinterpret_cast<StringObj*>(o); }
    ArrayObj* Arr() const { return reinterpret_cast<ArrayObj*>(o); }
    MapObj* MapPtr() const { return reinterpret_cast<MapObj*>(o); }
    ClosureObj* Clo() const { return reinterpret_cast<ClosureObj*>(o); }
    NativeObj* Nat() const { return reinterpret_cast<NativeObj*>(o); }
    ClassObj* Cls() const { return reinterpret_cast<ClassObj*>(o); }
    InstanceObj* Inst() const { return reinterpret_cast<InstanceObj*>(o); }
    BoundObj* Bnd() const { return reinterpret_cast<BoundObj*>(o); }
    ModuleObj* Mod() const { return reinterpret_cast<ModuleObj*>(o); }
    ValuesObj* Vals() const { return reinterpret_cast<ValuesObj*>(o); }
    IterObj* It() const { return reinterpret_cast<IterObj*>(o); }
    CellObj* CellPtr() const { return reinterpret_cast<CellObj*>(o); }
    FiberObj* Fib() const { return reinterpret_cast<FiberObj*>(o); }
    RangeObj* Rng() const { return reinterpret_cast<RangeObj*>(o); }
    ArgsObj* Argv() const { return reinterpret_cast<ArgsObj*>(o); }
};

// A copy field by field. A plain copy loads the value in one piece, and a value just
// stored as a tag and a payload (what arithmetic makes) cannot be forwarded to that load
// from the two stores: it waits until they reach the cache.
inline void CopyValue(Value& dst, const Value& src)
{
    dst.tag = src.tag;
    dst.o = src.o;
}

struct Obj {
    Obj* gcNext;
    Tag type;
    uint8_t marked;
    uint8_t flags;
    uint8_t spare;
    uint32_t bytes;   // what the collector counts for this object
};

struct StringObj : Obj {
    uint32_t length;
    uint32_t hash;
    char data[1];     // length bytes and a NUL
};

struct ArrayObj : Obj {
    std::vector<Value> items;
};

struct MapEntry {
    Value key;        // T_EMPTY marks a removed entry
    Value value;
};

// Insertion-ordered hash map: Ints, Floats and Strings by value, other keys by identity.
struct MapObj : Obj {
    std::vector<MapEntry> entries;
    std::vector<int32_t> index;   // open addressing over entries; -1 free
    uint32_t live;
};

// Who may use a class member: code anywhere, code of the class and its subclasses, or of the class only.
enum Access : uint8_t {
    ACC_PUBLIC,
    ACC_PROTECTED,
    ACC_PRIVATE,
};

// Interned name to slot: the members of classes, modules and namespaces.
struct MemberTable {
    std::vector<StringObj*> names;
    std::vector<Value> values;
    std::vector<uint8_t> access;   // Access of each; always public in modules
    std::vector<int32_t> index;

    int32_t Find(const StringObj* name) const;
    // The slot; an existing name keeps its slot and access and takes the new value.
    int32_t Add(StringObj* name, const Value& v, uint8_t acc = ACC_PUBLIC);
};

struct UpvalDesc {
    uint8_t fromParent;   // 1: a register of the enclosing function; 0: its upvalue
    uint8_t index;
};

// One inline cache entry of a by-name instruction.
struct Cache {
    StringObj* name;
    const void* key;
    uint32_t epoch;
    uint8_t keyTag;
    Value value;
    Value* slot;
};

// How an arithmetic instruction was written, for the operator method an object is sent.
enum OpSite : uint32_t {
    SITE_PLAIN = 0,    // a + b: op_add
    SITE_ASSIGN = 1,   // a += b: op_add_assign, else op_add
    SITE_STEP = 2,     // a++: op_inc, else op_add(1)
};

enum ProtoKind : uint8_t {
    PK_FUN,
    PK_METHOD,
    PK_LAMBDA,
    PK_TOP,
};

struct ProtoObj : Obj {
    std::vector<uint32_t> code;
    std::vector<int32_t> lines;
    std::vector<Value> k;
    std::vector<ProtoObj*> protos;
    std::vector<UpvalDesc> upvals;
    std::vector<StringObj*> paramNames;
    std::vector<Cache> caches;
    std::vector<Value> onces;   // what each "once" site of the code computed (T_EMPTY until then)
    std::vector<uint32_t> opSites;   // arithmetic of "x op= v" and "x++": index << 2 | OpSite, ascending
    StringObj* name;
    ModuleObj* module;
    uint8_t kind;
    uint8_t nparams;            // the Arguments parameter of a variadic function included
    uint8_t nrequired;
    uint8_t maxRegs;
    uint8_t variadic;           // the last parameter takes the arguments the others do not
    uint32_t entrySteps;        // what pushing a frame of it pays: StepsOfCode of its code
    // Where this code last found its class's instance variables: in an instance of
    // ivarClass, those of ivarOwner start at ivarStart (while the epoch is ivarEpoch).
    const ClassObj* ivarClass;
    const ClassObj* ivarOwner;
    uint32_t ivarEpoch;
    uint32_t ivarStart;
};

struct CellObj : Obj {
    Value value;
};

struct ClosureObj : Obj {
    ProtoObj* proto;
    ClassObj* klass;     // the class whose body holds the function, for instance variables
    Value thisv;         // fun and lambda keep the this of the place they were made
    uint32_t nupvals;
    CellObj* upvals[1];
};

struct VM;
struct NativeObj;

struct CallArgs {
    VM& vm;
    NativeObj* fn;
    Value self;
    Value* args;
    int count;
};

typedef Value (*NativeFn)(CallArgs& call);

enum NativeKind : uint8_t {
    NK_FUNCTION,
    NK_FIELD_GET,    // bound record variable: getter
    NK_FIELD_SET,    // bound record variable: "set_" setter
    NK_IVAR_GET,     // accessor made by "+ _x"
    NK_IVAR_SET,
};

struct NativeObj : Obj {
    NativeFn fn;
    StringObj* name;
    void (*data)();      // host function or bound method, cast back by its caller
    ClassObj* owner;     // the class a method or variable belongs to
    int16_t minArgs;
    int16_t maxArgs;     // -1: any number
    uint8_t kind;
    uint8_t varKind;
    uint32_t offset;     // field offset in the record, or absolute instance-variable index
};

enum ClassKind : uint8_t {
    CK_SCRIPT,
    CK_BUILTIN,
    CK_BOUND,
};

struct ClassObj : Obj {
    StringObj* name;
    ClassObj* base;
    MemberTable members;
    std::vector<Value> ivarTemplate;    // this class's own instance variables, with constant defaults
    ClosureObj* ivarInit;               // sets the others; null when every default is constant
    NativeFn construct;                 // builtin classes that can be called
    size_t recordSize;
    void (*recordConstruct)(void* memory);
    void (*recordDestruct)(void* memory);
    uint32_t ivarBase;                  // where its own instance variables start in an instance
    uint32_t ivarCount;
    uint32_t ivarTotal;                 // instance variables of an instance of it
    uint8_t kind;
    uint8_t singleton;
    uint8_t seen;                       // set while its layout is worked out: listed once
    uint32_t depth;                     // 1, or one more than its deepest base
    std::vector<ClassObj*> bases;       // all of them, in order; base is the first
    std::vector<ClassObj*> mro;         // where members are looked for: itself, then its bases depth first
    // Ancestors off the chain of first bases, with where their instance variables start.
    std::vector<std::pair<ClassObj*, uint32_t>> extras;
};

struct InstanceObj : Obj {
    ClassObj* klass;
    uint32_t nivars;
    Value ivars[1];      // nivars of them: the object is allocated with room for all
};

struct BoundObj : Obj {
    ClassObj* klass;
    void* record;         // null once the game took a lent record back
    uint8_t byValue;
    alignas(16) unsigned char storage[16];   // the record itself, for by-value objects
};

struct ModuleObj : Obj {
    StringObj* name;
    MemberTable members;
    ProtoObj* top;        // null for a plain namespace
};

struct ValuesObj : Obj {
    uint32_t count;
    Value items[1];
};

enum IterKind : uint8_t {
    IK_ARRAY,
    IK_MAP_PAIRS,
    IK_MAP_KEYS,
    IK_MAP_VALUES,
    IK_RANGE,        // Ints from pos to end, both included; step 0 once none is left
    IK_CHARS,        // the characters of a String, or the one-byte characters of a range
    IK_VALUES,       // the items of Values or the positional arguments of Arguments
    IK_FIBER,        // resumes the fiber in source until it ends
    IK_USER,         // block_first, then block_next on the iterator in fn
    // adaptors over the iterator in source
    IK_MAP_FN,       // fn of each
    IK_SELECT,       // those fn accepts
    IK_WITH_INDEX,   // (count, value)
    IK_TAKE,         // the first end of them
    IK_ZIP,          // with the iterator in fn, side by side
};

struct IterObj : Obj {
    uint8_t kind;
    uint8_t started;
    Value source;
    Value fn;
    int32_t pos;
    int32_t end;
    int32_t step;
};

// A range: its two ends and which of them it leaves out.
enum RangeKind : uint8_t {
    RK_CLOSED = 0,      // a..b
    RK_RIGHT_OPEN = 1,  // a..<b
    RK_LEFT_OPEN = 2,   // a<..b
    RK_OPEN = 3,        // a<..<b
};

struct RangeObj : Obj {
    Value lo;
    Value hi;
    uint8_t kind;
};

// The arguments a variadic function did not name: positional ones, then named ones.
struct ArgsObj : Obj {
    std::vector<Value> pos;
    std::vector<StringObj*> names;
    std::vector<Value> named;
};

// A frame of a fiber that is not running, with its registers kept apart.
struct SavedFrame {
    ClosureObj* cl;
    const uint32_t* pc;
    uint32_t base;      // first register, counted from the fiber's first frame
    Value thisv;
    uint32_t flags;
};

struct SavedHandler {
    int32_t frame;      // counted from the fiber's first frame
    const uint32_t* pc;
    uint8_t reg;
};

enum FiberState : uint8_t {
    FS_NEW,
    FS_SUSPENDED,
    FS_RUNNING,
    FS_DEAD,
};

struct FiberObj : Obj {
    ClosureObj* body;
    uint8_t state;
    uint8_t resumeReg;       // register of the top frame that receives the next resume's value
    int32_t bottom;          // running: index of its first frame
    int32_t depth;           // running: the interpreter entry it runs in
    FiberObj* resumer;       // running: the fiber that was running when it was resumed
    std::vector<Value> regs;
    std::vector<SavedFrame> frames;
    std::vector<SavedHandler> handlers;
};

} // namespace xtal

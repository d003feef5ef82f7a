// Values and heap objects of the runtime.
#pragma once
#include <cstddef>
#include <cstdint>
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
};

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
    uint8_t restricted;    // the member is not public: the answer holds for this caller only
    const void* caller;
    Value value;
    Value* slot;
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
    StringObj* name;
    ModuleObj* module;
    uint8_t kind;
    uint8_t nparams;
    uint8_t nrequired;
    uint8_t maxRegs;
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

enum VarKind : uint8_t {
    VarInt,
    VarFloat,
    VarBool,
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
    uint32_t ivarBase;
    uint32_t ivarCount;
    uint8_t kind;
    uint8_t singleton;
};

struct InstanceObj : Obj {
    ClassObj* klass;
    uint32_t nivars;
    Value ivars[1];      // nivars of them: the object is allocated with room for all

    Value& Ivar(uint32_t i)
    {
        Value* all = ivars;
        return all[i];
    }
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
    IK_RANGE,
};

struct IterObj : Obj {
    uint8_t kind;
    Value source;
    int32_t pos;
    int32_t end;
    int32_t step;
};

} // namespace xtal

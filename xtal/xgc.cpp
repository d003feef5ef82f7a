// Allocation and the collector: every object is on one list; a collection marks from
// the roots (stack, frames, host handles, builtins) and frees the rest. Shut-down frees
// everything, cycles included.
#include "xvm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace xtal {

namespace {

void CollectAtLimit(VM& vm);

// What the heap may still take once it collected at the limit. Outside every script call
// the host's own values (a wrapper, a string, a compile) may pass the limit by the
// reserve: a script that filled the heap does not stop the host from making the next call.
size_t Room(const VM& vm)
{
    size_t limit = vm.memoryLimit + (vm.nativeDepth == 0 ? kHostReserve : 0);
    return limit - std::min(vm.bytes, limit);
}

// Every allocation is charged by its size, small ones included: a loop that makes many
// small objects or copies a growing string costs what it does. Before the limit is given
// as out of memory, the garbage goes.
void Account(VM& vm, size_t size, uint64_t units)
{
    bool atLimit = vm.memoryLimit && size > vm.memoryLimit - std::min(vm.bytes, vm.memoryLimit);
    if (!vm.shuttingDown && (atLimit || vm.collectHarshest || (vm.collectAtLimitAlways && vm.allocSerial % 4 == 0))) {
        CollectAtLimit(vm);
        if (vm.memoryLimit && size > Room(vm)) {
            RaiseFatal(vm, MSG_OUT_OF_MEMORY);
        }
    }
    ChargeWork(vm, units + size * kUnitsPerByte);
}

void MarkObj(VM& vm, Obj* o)
{
    if (o && !o->marked) {
        o->marked = 1;
        vm.gray.push_back(o);
    }
}

void MarkValue(VM& vm, const Value& v)
{
    if (v.IsObject()) {
        MarkObj(vm, v.o);
    }
}

void MarkTable(VM& vm, const MemberTable& t)
{
    for (StringObj* s : t.names) {
        MarkObj(vm, s);
    }
    for (const Value& v : t.values) {
        MarkValue(vm, v);
    }
}

void Trace(VM& vm, Obj* o)
{
    switch (o->type) {
    case T_ARRAY:
        for (const Value& v : static_cast<ArrayObj*>(o)->items) {
            MarkValue(vm, v);
        }
        break;
    case T_MAP:
        for (const MapEntry& e : static_cast<MapObj*>(o)->entries) {
            MarkValue(vm, e.key);
            MarkValue(vm, e.value);
        }
        break;
    case T_PROTO: {
        ProtoObj* p = static_cast<ProtoObj*>(o);
        for (const Value& v : p->k) {
            MarkValue(vm, v);
        }
        for (ProtoObj* c : p->protos) {
            MarkObj(vm, c);
        }
        for (StringObj* s : p->paramNames) {
            MarkObj(vm, s);
        }
        for (const Cache& c : p->caches) {
            MarkObj(vm, c.name);
            MarkValue(vm, c.value);
        }
        for (const Value& v : p->onces) {
            MarkValue(vm, v);
        }
        MarkObj(vm, p->name);
        MarkObj(vm, p->module);
        break;
    }
    case T_CELL:
        MarkValue(vm, static_cast<CellObj*>(o)->value);
        break;
    case T_CLOSURE: {
        ClosureObj* c = static_cast<ClosureObj*>(o);
        MarkObj(vm, c->proto);
        MarkObj(vm, c->klass);
        MarkValue(vm, c->thisv);
        for (uint32_t i = 0; i < c->nupvals; ++i) {
            MarkObj(vm, c->upvals[i]);
        }
        break;
    }
    case T_NATIVE: {
        NativeObj* n = static_cast<NativeObj*>(o);
        MarkObj(vm, n->name);
        MarkObj(vm, n->owner);
        break;
    }
    case T_CLASS: {
        ClassObj* c = static_cast<ClassObj*>(o);
        MarkObj(vm, c->name);
        for (ClassObj* b : c->bases) {
            MarkObj(vm, b);
        }
        MarkTable(vm, c->members);
        for (const Value& v : c->ivarTemplate) {
            MarkValue(vm, v);
        }
        MarkObj(vm, c->ivarInit);
        break;
    }
    case T_INSTANCE: {
        InstanceObj* in = static_cast<InstanceObj*>(o);
        MarkObj(vm, in->klass);
        for (uint32_t i = 0; i < in->nivars; ++i) {
            MarkValue(vm, in->ivars[i]);
        }
        break;
    }
    case T_BOUND:
        MarkObj(vm, static_cast<BoundObj*>(o)->klass);
        break;
    case T_MODULE: {
        ModuleObj* m = static_cast<ModuleObj*>(o);
        MarkObj(vm, m->name);
        MarkTable(vm, m->members);
        MarkObj(vm, m->top);
        break;
    }
    case T_VALUES: {
        ValuesObj* v = static_cast<ValuesObj*>(o);
        for (uint32_t i = 0; i < v->count; ++i) {
            MarkValue(vm, v->items[i]);
        }
        break;
    }
    case T_ITER:
        MarkValue(vm, static_cast<IterObj*>(o)->source);
        MarkValue(vm, static_cast<IterObj*>(o)->fn);
        break;
    case T_RANGE:
        MarkValue(vm, static_cast<RangeObj*>(o)->lo);
        MarkValue(vm, static_cast<RangeObj*>(o)->hi);
        break;
    case T_ARGS: {
        ArgsObj* a = static_cast<ArgsObj*>(o);
        for (const Value& v : a->pos) {
            MarkValue(vm, v);
        }
        for (StringObj* n : a->names) {
            MarkObj(vm, n);
        }
        for (const Value& v : a->named) {
            MarkValue(vm, v);
        }
        break;
    }
    case T_FIBER: {
        FiberObj* f = static_cast<FiberObj*>(o);
        MarkObj(vm, f->body);
        MarkObj(vm, f->resumer);
        for (const Value& v : f->regs) {
            MarkValue(vm, v);
        }
        for (const SavedFrame& sf : f->frames) {
            MarkObj(vm, sf.cl);
            MarkValue(vm, sf.thisv);
        }
        break;
    }
    default:
        break;
    }
}

// The bytes of an object's own block (not what its vectors hold).
size_t BlockSize(const Obj* o)
{
    switch (o->type) {
    case T_STRING:
        return sizeof(StringObj) + static_cast<const StringObj*>(o)->length;
    case T_CLOSURE: {
        uint32_t n = static_cast<const ClosureObj*>(o)->nupvals;
        return sizeof(ClosureObj) + (n ? n - 1 : 0) * sizeof(CellObj*);
    }
    case T_INSTANCE: {
        uint32_t n = static_cast<const InstanceObj*>(o)->nivars;
        return sizeof(InstanceObj) + (n ? n - 1 : 0) * sizeof(Value);
    }
    case T_VALUES: {
        uint32_t n = static_cast<const ValuesObj*>(o)->count;
        return sizeof(ValuesObj) + (n ? n - 1 : 0) * sizeof(Value);
    }
    case T_ARRAY: return sizeof(ArrayObj);
    case T_MAP: return sizeof(MapObj);
    case T_PROTO: return sizeof(ProtoObj);
    case T_CELL: return sizeof(CellObj);
    case T_NATIVE: return sizeof(NativeObj);
    case T_CLASS: return sizeof(ClassObj);
    case T_BOUND: return sizeof(BoundObj);
    case T_MODULE: return sizeof(ModuleObj);
    case T_ITER: return sizeof(IterObj);
    case T_RANGE: return sizeof(RangeObj);
    case T_ARGS: return sizeof(ArgsObj);
    case T_FIBER: return sizeof(FiberObj);
    default: return sizeof(Obj);
    }
}

// A freed object's block reads as garbage in the harshest mode: a use after free shows.
const unsigned char kPoison = 0xDB;

void FreeObj(VM& vm, Obj* o)
{
    size_t poison = vm.collectHarshest ? BlockSize(o) : 0;
    vm.bytes -= o->bytes;
    --vm.objectCount;
    switch (o->type) {
    case T_ARRAY:
        static_cast<ArrayObj*>(o)->~ArrayObj();
        break;
    case T_MAP:
        static_cast<MapObj*>(o)->~MapObj();
        break;
    case T_PROTO:
        static_cast<ProtoObj*>(o)->~ProtoObj();
        break;
    case T_CLASS:
        static_cast<ClassObj*>(o)->~ClassObj();
        break;
    case T_MODULE:
        static_cast<ModuleObj*>(o)->~ModuleObj();
        break;
    case T_ARGS:
        static_cast<ArgsObj*>(o)->~ArgsObj();
        break;
    case T_FIBER:
        static_cast<FiberObj*>(o)->~FiberObj();
        break;
    case T_BOUND: {
        BoundObj* b = static_cast<BoundObj*>(o);
        // Only a record built inside the object dies with it; a lent record is the game's.
        if (b->byValue && b->record && b->klass && b->klass->recordDestruct) {
            b->klass->recordDestruct(b->record);
        }
        break;
    }
    default:
        break;
    }
    if (poison) {
        std::memset(static_cast<void*>(o), kPoison, poison);
    }
    std::free(o);
}

void InsertString(StringTable& t, StringObj* s)
{
    size_t mask = t.slots.size() - 1;
    size_t i = s->hash & mask;
    while (t.slots[i]) {
        i = (i + 1) & mask;
    }
    t.slots[i] = s;
    ++t.count;
}

void RebuildStrings(StringTable& t, size_t capacity)
{
    std::vector<StringObj*> slots(capacity, nullptr);
    slots.swap(t.slots);
    t.count = 0;
    for (StringObj* s : slots) {
        if (s) {
            InsertString(t, s);
        }
    }
}

Value* MaxStackTop(VM& vm)
{
    Value* top = vm.hostTop;
    for (int i = 0; i < vm.nframes; ++i) {
        Value* end = vm.frames[i].base + vm.frames[i].cl->proto->maxRegs;
        if (end > top) {
            top = end;
        }
    }
    return top;
}

} // namespace

void GrowPins(VM& vm)
{
    vm.pins.resize(vm.pins.empty() ? 256 : vm.pins.size() * 2);
}

void* AllocObject(VM& vm, Tag type, size_t size)
{
    Account(vm, size, kUnitsPerObject);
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

void ChargeMemory(VM& vm, size_t bytes)
{
    Account(vm, bytes, 0);
}

void ChargeText(VM& vm, size_t total, size_t appended)
{
    if (vm.memoryLimit && !vm.shuttingDown && total > vm.memoryLimit - std::min(vm.bytes, vm.memoryLimit)) {
        CollectAtLimit(vm);
        if (total > Room(vm)) {
            RaiseFatal(vm, MSG_OUT_OF_MEMORY);
        }
    }
    ChargeWork(vm, appended * kUnitsPerTextByte);
}

void GrowObject(VM& vm, Obj* o, size_t bytes)
{
    Account(vm, bytes, 0);
    o->bytes += static_cast<uint32_t>(bytes);
    vm.bytes += bytes;
}

void ShrinkObject(VM& vm, Obj* o, size_t bytes)
{
    // Never below what was counted: the compiler fills some arrays without a charge.
    if (bytes > o->bytes) {
        bytes = o->bytes;
    }
    o->bytes -= static_cast<uint32_t>(bytes);
    vm.bytes -= bytes;
}

void GrowArray(VM& vm, ArrayObj* a, size_t more)
{
    GrowObject(vm, a, more * sizeof(Value));
}

void ShrinkArray(VM& vm, ArrayObj* a, size_t fewer)
{
    ShrinkObject(vm, a, fewer * sizeof(Value));
}

static uint64_t Load64(const char* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

static uint64_t Load32(const char* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// Every text made is hashed, long ones too: eight bytes a multiply. The last word is
// read overlapping what came before; the length tells such texts apart.
static uint32_t HashBytes(const char* p, size_t n)
{
    const uint64_t k = 0x9E3779B97F4A7C15ull;
    uint64_t h = (n + 1) * k;
    uint64_t last;
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8) {
            h = (h ^ Load64(p + i)) * k;
            h ^= h >> 29;
        }
        last = Load64(p + n - 8);
    } else if (n >= 4) {
        last = Load32(p) | Load32(p + n - 4) << 32;
    } else if (n > 0) {
        last = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
               static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
    } else {
        last = 0;
    }
    h = (h ^ last) * k;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

StringObj* NewString(VM& vm, const char* bytes, size_t length)
{
    return NewString(vm, bytes, length, nullptr, 0);
}

StringObj* NewString(VM& vm, const char* a, size_t na, const char* b, size_t nb)
{
    size_t length = na + nb;
    if (na > 0x7FFFFFF0u || nb > 0x7FFFFFF0u || length > 0x7FFFFFF0u) {
        RaiseFatal(vm, MSG_OUT_OF_MEMORY);
    }
    StringObj* s = static_cast<StringObj*>(AllocObject(vm, T_STRING, sizeof(StringObj) + length));
    s->length = static_cast<uint32_t>(length);
    if (na) {
        std::memcpy(s->data, a, na);
    }
    if (nb) {
        std::memcpy(s->data + na, b, nb);
    }
    s->data[length] = '\0';
    s->hash = HashBytes(s->data, length);
    return s;
}

StringObj* NewString(VM& vm, const std::string& bytes)
{
    return NewString(vm, bytes.data(), bytes.size());
}

StringObj* FindInterned(VM& vm, const char* bytes, size_t length)
{
    StringTable& t = vm.strings;
    if (t.slots.empty()) {
        return nullptr;
    }
    uint32_t h = HashBytes(bytes, length);
    size_t mask = t.slots.size() - 1;
    for (size_t i = h & mask; t.slots[i]; i = (i + 1) & mask) {
        StringObj* s = t.slots[i];
        if (s->hash == h && s->length == length && std::memcmp(s->data, bytes, length) == 0) {
            return s;
        }
    }
    return nullptr;
}

StringObj* Intern(VM& vm, const char* bytes, size_t length)
{
    StringObj* found = FindInterned(vm, bytes, length);
    if (found) {
        return found;
    }
    StringTable& t = vm.strings;
    if ((t.count + 1) * 2 > t.slots.size()) {
        RebuildStrings(t, t.slots.empty() ? 256 : t.slots.size() * 2);
    }
    StringObj* s = NewString(vm, bytes, length);
    InsertString(t, s);
    return s;
}

StringObj* Intern(VM& vm, const char* text)
{
    return Intern(vm, text, std::strlen(text));
}

ArrayObj* NewArray(VM& vm, size_t count)
{
    ChargeMemory(vm, count * sizeof(Value));
    // The items first: when they cannot be had, no half-made object is left on the heap.
    std::vector<Value> items(count);
    ArrayObj* a = static_cast<ArrayObj*>(AllocObject(vm, T_ARRAY, sizeof(ArrayObj)));
    new (&a->items) std::vector<Value>(std::move(items));
    a->bytes += static_cast<uint32_t>(count * sizeof(Value));
    vm.bytes += count * sizeof(Value);
    return a;
}

MapObj* NewMap(VM& vm)
{
    MapObj* m = static_cast<MapObj*>(AllocObject(vm, T_MAP, sizeof(MapObj)));
    new (&m->entries) std::vector<MapEntry>();
    new (&m->index) std::vector<int32_t>();
    m->live = 0;
    return m;
}

ProtoObj* NewProto(VM& vm)
{
    ProtoObj* p = static_cast<ProtoObj*>(AllocObject(vm, T_PROTO, sizeof(ProtoObj)));
    new (&p->code) std::vector<uint32_t>();
    new (&p->lines) std::vector<int32_t>();
    new (&p->k) std::vector<Value>();
    new (&p->protos) std::vector<ProtoObj*>();
    new (&p->upvals) std::vector<UpvalDesc>();
    new (&p->paramNames) std::vector<StringObj*>();
    new (&p->caches) std::vector<Cache>();
    new (&p->onces) std::vector<Value>();
    new (&p->opSites) std::vector<uint32_t>();
    return p;
}

ClosureObj* NewClosure(VM& vm, ProtoObj* proto)
{
    size_t n = proto->upvals.size();
    size_t size = sizeof(ClosureObj) + (n ? n - 1 : 0) * sizeof(CellObj*);
    ClosureObj* c = static_cast<ClosureObj*>(AllocObject(vm, T_CLOSURE, size));
    c->proto = proto;
    c->nupvals = static_cast<uint32_t>(n);
    c->thisv = Value::Null();
    return c;
}

CellObj* NewCell(VM& vm, const Value& v)
{
    CellObj* c = static_cast<CellObj*>(AllocObject(vm, T_CELL, sizeof(CellObj)));
    c->value = v;
    return c;
}

NativeObj* NewNative(VM& vm, const char* name, NativeFn fn, int minArgs, int maxArgs)
{
    StringObj* s = name ? Intern(vm, name) : nullptr;
    NativeObj* n = static_cast<NativeObj*>(AllocObject(vm, T_NATIVE, sizeof(NativeObj)));
    n->fn = fn;
    n->name = s;
    n->minArgs = static_cast<int16_t>(minArgs);
    n->maxArgs = static_cast<int16_t>(maxArgs);
    n->kind = NK_FUNCTION;
    return n;
}

ClassObj* NewClass(VM& vm, StringObj* name, ClassObj* base, uint8_t kind)
{
    ClassObj* c = static_cast<ClassObj*>(AllocObject(vm, T_CLASS, sizeof(ClassObj)));
    new (&c->members) MemberTable();
    new (&c->ivarTemplate) std::vector<Value>();
    new (&c->bases) std::vector<ClassObj*>();
    new (&c->mro) std::vector<ClassObj*>();
    new (&c->extras) std::vector<std::pair<ClassObj*, uint32_t>>();
    c->name = name;
    c->kind = kind;
    std::vector<ClassObj*> bases;
    if (base) {
        bases.push_back(base);
    }
    SetBases(c, bases);
    return c;
}

InstanceObj* NewInstance(VM& vm, ClassObj* cls)
{
    uint32_t n = cls->ivarTotal;
    size_t size = sizeof(InstanceObj) + (n ? n - 1 : 0) * sizeof(Value);
    InstanceObj* in = static_cast<InstanceObj*>(AllocObject(vm, T_INSTANCE, size));
    in->klass = cls;
    in->nivars = n;
    for (uint32_t i = 0; i < n; ++i) {
        in->ivars[i] = Value::Null();
    }
    return in;
}

BoundObj* NewBound(VM& vm, ClassObj* cls, bool byValue)
{
    size_t extra = byValue && cls->recordSize > 16 ? cls->recordSize - 16 : 0;
    BoundObj* b = static_cast<BoundObj*>(AllocObject(vm, T_BOUND, sizeof(BoundObj) + extra));
    b->klass = cls;
    b->byValue = byValue ? 1 : 0;
    return b;
}

ModuleObj* NewModule(VM& vm, StringObj* name)
{
    ModuleObj* m = static_cast<ModuleObj*>(AllocObject(vm, T_MODULE, sizeof(ModuleObj)));
    new (&m->members) MemberTable();
    m->name = name;
    return m;
}

ValuesObj* NewValues(VM& vm, const Value* items, uint32_t count)
{
    size_t size = sizeof(ValuesObj) + (count ? count - 1 : 0) * sizeof(Value);
    ValuesObj* v = static_cast<ValuesObj*>(AllocObject(vm, T_VALUES, size));
    v->count = count;
    for (uint32_t i = 0; i < count; ++i) {
        v->items[i] = items[i];
    }
    return v;
}

IterObj* NewIter(VM& vm, uint8_t kind, const Value& source)
{
    IterObj* it = static_cast<IterObj*>(AllocObject(vm, T_ITER, sizeof(IterObj)));
    it->kind = kind;
    it->source = source;
    it->fn = Value::Null();
    return it;
}

RangeObj* NewRange(VM& vm, const Value& lo, const Value& hi, uint8_t kind)
{
    RangeObj* r = static_cast<RangeObj*>(AllocObject(vm, T_RANGE, sizeof(RangeObj)));
    r->lo = lo;
    r->hi = hi;
    r->kind = kind;
    return r;
}

ArgsObj* NewArgs(VM& vm)
{
    ArgsObj* a = static_cast<ArgsObj*>(AllocObject(vm, T_ARGS, sizeof(ArgsObj)));
    new (&a->pos) std::vector<Value>();
    new (&a->names) std::vector<StringObj*>();
    new (&a->named) std::vector<Value>();
    return a;
}

FiberObj* NewFiber(VM& vm, ClosureObj* body)
{
    FiberObj* f = static_cast<FiberObj*>(AllocObject(vm, T_FIBER, sizeof(FiberObj)));
    new (&f->regs) std::vector<Value>();
    new (&f->frames) std::vector<SavedFrame>();
    new (&f->handlers) std::vector<SavedHandler>();
    f->body = body;
    f->state = FS_NEW;
    return f;
}

void CheckGC(VM& vm)
{
    if (vm.bytes > vm.threshold) {
        Collect(vm);
    }
}

// Every collection keeps the pinned objects. atLimit: a collection between safe points,
// which also keeps the registers above the top (the result of a call just returned).
void CollectFrom(VM& vm, bool atLimit)
{
    if (vm.shuttingDown) {
        return;
    }
    // Room for every object first: marking never allocates, so it cannot stop half done.
    vm.gray.reserve(vm.objectCount);
    // roots
    Value* top = MaxStackTop(vm);
    if (atLimit) {
        top = std::max(top, vm.stackHigh);
    }
    for (size_t i = 0; i < vm.npins; ++i) {
        MarkObj(vm, vm.pins[i]);
    }
    for (Value* v = vm.stack; v < top; ++v) {
        MarkValue(vm, *v);
    }
    // Registers above the top may hold what is freed now: never let them be read.
    for (Value* v = top; v < vm.stackHigh; ++v) {
        *v = Value::Null();
    }
    vm.stackHigh = top;
    for (int i = 0; i < vm.nframes; ++i) {
        MarkObj(vm, vm.frames[i].cl);
        MarkValue(vm, vm.frames[i].thisv);
    }
    MarkValue(vm, vm.pending);
    for (const Value& v : vm.tempRoots) {
        MarkValue(vm, v);
    }
    MarkObj(vm, vm.lib);
    MarkObj(vm, vm.fiber);
    MarkObj(vm, vm.anyClass);
    for (ClassObj* c : vm.classOf) {
        MarkObj(vm, c);
    }
    ClassObj* named[] = { vm.funClass, vm.methodClass, vm.lambdaClass, vm.exceptionClass, vm.runtimeErrorClass,
        vm.argumentErrorClass, vm.typeErrorClass, vm.iterableClass,
        vm.assertionClass };
    for (ClassObj* c : named) {
        MarkObj(vm, c);
    }
    for (auto& b : vm.boundClasses) {
        MarkObj(vm, b.second);
    }
    for (StringObj* s : vm.names) {
        MarkObj(vm, s);
    }
    for (Handle* h = vm.handles; h; h = HostAccess::Next(*h)) {
        MarkValue(vm, ValueOf(*h));
    }
    while (!vm.gray.empty()) {
        Obj* o = vm.gray.back();
        vm.gray.pop_back();
        Trace(vm, o);
    }
    // Interned names are weak: drop the dead ones before they are freed.
    bool stringDied = false;
    for (StringObj*& s : vm.strings.slots) {
        if (s && !s->marked) {
            s = nullptr;
            --vm.strings.count;
            stringDied = true;
        }
    }
    if (stringDied) {
        RebuildStrings(vm.strings, vm.strings.slots.size());
    }
    // sweep
    bool tableDied = false;
    Obj** link = &vm.objects;
    while (Obj* o = *link) {
        if (o->marked) {
            o->marked = 0;
            link = &o->gcNext;
            continue;
        }
        *link = o->gcNext;
        if (o->type == T_CLASS || o->type == T_MODULE) {
            tableDied = true;
        }
        FreeObj(vm, o);
    }
    if (tableDied) {
        ++vm.epoch;
    }
    // A script that keeps much alive while it makes garbage pays for each collection,
    // half a unit a byte that stayed alive; the next budget check ends it.
    if (vm.nativeDepth > 0) {
        vm.budget -= static_cast<int64_t>(vm.bytes * kUnitsPerByte / (2 * kUnitsPerStep));
    }
    // A minimum of 0 keeps the threshold at 0: a collection at every safe point.
    if (vm.minThreshold == 0) {
        vm.threshold = 0;
    } else {
        vm.threshold = vm.bytes * 2 > vm.minThreshold ? vm.bytes * 2 : vm.minThreshold;
        // Under a limit, the next collection comes when half the room left is used:
        // the collector runs before the limit is reached.
        if (vm.memoryLimit) {
            size_t room = vm.bytes < vm.memoryLimit ? (vm.memoryLimit - vm.bytes) / 2 : 0;
            vm.threshold = std::min(vm.threshold, vm.bytes + room);
        }
    }
}

namespace {

void CollectAtLimit(VM& vm)
{
    // Only while a script runs: the compiler and the host hold objects no root knows.
    if (vm.nativeDepth > 0) {
        CollectFrom(vm, true);
    }
}

} // namespace

void Collect(VM& vm)
{
    CollectFrom(vm, false);
}

void FreeAll(VM& vm)
{
    vm.shuttingDown = true;
    Obj* o = vm.objects;
    vm.objects = nullptr;
    while (o) {
        Obj* next = o->gcNext;
        FreeObj(vm, o);
        o = next;
    }
    vm.strings.slots.clear();
    vm.strings.count = 0;
}

} // namespace xtal

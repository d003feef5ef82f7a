// The collector: every object is on one list; a collection marks from the roots (stack,
// frames, host handles, builtins) and frees the rest. Shut-down frees everything, cycles
// included.
#include "xvm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace xtal {

// ======================================================================================
// Marking
// ======================================================================================

namespace {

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

// ======================================================================================
// Freeing
// ======================================================================================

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

// ======================================================================================
// Collections
// ======================================================================================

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

void CollectAtLimit(VM& vm)
{
    // Only while a script runs: the compiler and the host hold objects no root knows.
    if (vm.nativeDepth > 0) {
        CollectFrom(vm, true);
    }
}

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

// Objects made: each constructor allocates its block, then builds what it holds.
#include "xvm.h"

#include <new>

namespace xtal {

// Charges the items first, so the limit check and any collection happen before anything is
// allocated.
ArrayObj* NewArray(VM& vm, size_t count)
{
    ChargeMemory(vm, count * sizeof(Value));
    // The items first: when they cannot be had, no half-made object is left on the heap.
    std::vector<Value> items(count);
    ArrayObj* a = static_cast<ArrayObj*>(AllocObject(vm, T_ARRAY, sizeof(ArrayObj)));
    new (&a->items) std::vector<Value>(std::move(items));
    // The charge does not raise the counts, so the item bytes are added to the object and to the
    // VM by hand: count 10 adds 10 * sizeof(Value) to both.
    a->bytes += static_cast<uint32_t>(count * sizeof(Value));
    vm.bytes += count * sizeof(Value);
    return a;
}

MapObj* NewMap(VM& vm)
{
    MapObj* m = static_cast<MapObj*>(AllocObject(vm, T_MAP, sizeof(MapObj)));
    // AllocObject returns raw memory, so each vector member must be built in place before it is
    // used.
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
    // The struct already holds one upvalue slot, so n upvalues need n - 1 more; n = 0 and n = 1
    // both allocate the bare struct.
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
    // A null name leaves the native's name null; otherwise the name is interned before the
    // native's block is taken.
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
    // A null base gives an empty list of bases; otherwise the one base given is the only entry.
    std::vector<ClassObj*> bases;
    if (base) {
        bases.push_back(base);
    }
    // Runs after the name and kind are set and the vectors are built.
    SetBases(c, bases);
    return c;
}

InstanceObj* NewInstance(VM& vm, ClassObj* cls)
{
    uint32_t n = cls->ivarTotal;
    // The same trailing-array sizing as closures: one Value is in the struct, and ivarTotal 0 or 1
    // allocates no extra room.
    size_t size = sizeof(InstanceObj) + (n ? n - 1 : 0) * sizeof(Value);
    InstanceObj* in = static_cast<InstanceObj*>(AllocObject(vm, T_INSTANCE, size));
    in->klass = cls;
    in->nivars = n;
    // Every instance variable starts as null.
    for (uint32_t i = 0; i < n; ++i) {
        in->ivars[i] = Value::Null();
    }
    return in;
}

BoundObj* NewBound(VM& vm, ClassObj* cls, bool byValue)
{
    // A by-value record lives in the 16 inline bytes of storage, and a larger one spills past the
    // struct: recordSize 40 adds 24 bytes, while a by-reference object adds none.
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
    // Count 0 allocates the bare struct and reads nothing from items.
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
    // Starts as FS_NEW with no saved registers, frames or handlers.
    f->state = FS_NEW;
    return f;
}

} // namespace xtal

// The Map library.
#include "xlib.h"

#include <string>

namespace xtal {

namespace {

// Reads self as a MapObj without checking its tag; the natives in this file are installed as
// methods of the Map class.
MapObj* MapSelf(CallArgs& c)
{
    return c.self.MapPtr();
}

// Reports live rather than entries.size(): an erased entry stays in entries with a T_EMPTY key, so
// only live counts the keys in use.
Value MapSize(CallArgs& c)
{
    return Value::Int(static_cast<int32_t>(MapSelf(c)->live));
}

// Returns self so that calls chain, as in m.erase(1).erase(2).
Value MapEraseFn(CallArgs& c)
{
    MapErase(c.vm, MapSelf(c), c.args[0]);
    return c.self;
}

Value MapClearFn(CallArgs& c)
{
    MapClear(c.vm, MapSelf(c));
    return c.self;
}

Value MapIsEmpty(CallArgs& c)
{
    return Value::Bool(MapSelf(c)->live == 0);
}

// Builds a fresh map by inserting the live entries again in their order, so the copy keeps
// insertion order and drops the erased slots. Work is charged for every slot, so 3 live and 5
// erased entries pay 8 steps.
Value MapClone(CallArgs& c)
{
    MapObj* m = NewMap(c.vm);
    for (const MapEntry& e : MapSelf(c)->entries) {
        // each entry looked at, and each insertion, a step of the loop
        ChargeWork(c.vm, kUnitsPerStepOfLoop);
        if (e.key.tag != T_EMPTY) {
            MapSet(c.vm, m, e.key, e.value);
        }
    }
    return Value::Object(T_MAP, m);
}

Value MapInsert(CallArgs& c)
{
    MapSet(c.vm, MapSelf(c), c.args[0], c.args[1]);
    return c.self;
}

// Shared by each and pairs; the iterator holds the map itself as its source.
Value MapPairs(CallArgs& c)
{
    return Value::Object(T_ITER, NewIter(c.vm, IK_MAP_PAIRS, c.self));
}

Value MapKeys(CallArgs& c)
{
    return Value::Object(T_ITER, NewIter(c.vm, IK_MAP_KEYS, c.self));
}

Value MapValues(CallArgs& c)
{
    return Value::Object(T_ITER, NewIter(c.vm, IK_MAP_VALUES, c.self));
}

// Any argument raises an ArgumentError naming Map, with "0" expected and the count given.
Value MapConstruct(CallArgs& c)
{
    if (c.count != 0) {
        Raise(c.vm, c.vm.argumentErrorClass, MSG_ARG_COUNT, "Map", "0", std::to_string(c.count));
    }
    return Value::Object(T_MAP, NewMap(c.vm));
}

} // namespace

void InstallMapLib(VM& vm, ClassObj* any)
{
    ClassObj* mapClass = MakeBuiltinClass(vm, "Map", any);
    // Lets every map value find the methods defined below.
    vm.classOf[T_MAP] = mapClass;
    mapClass->construct = MapConstruct;
    Def(vm, mapClass, "size", MapSize, 0, 0);
    Def(vm, mapClass, "length", MapSize, 0, 0);
    Def(vm, mapClass, "erase", MapEraseFn, 1, 1);
    Def(vm, mapClass, "clear", MapClearFn, 0, 0);
    Def(vm, mapClass, "is_empty", MapIsEmpty, 0, 0);
    Def(vm, mapClass, "clone", MapClone, 0, 0);
    Def(vm, mapClass, "insert", MapInsert, 2, 2);
    Def(vm, mapClass, "each", MapPairs, 0, 0);
    Def(vm, mapClass, "pairs", MapPairs, 0, 0);
    Def(vm, mapClass, "keys", MapKeys, 0, 0);
    Def(vm, mapClass, "values", MapValues, 0, 0);
}

} // namespace xtal

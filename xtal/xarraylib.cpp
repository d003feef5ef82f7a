// The Array library.
#include "xlib.h"

#include <algorithm>
#include <string>
#include <vector>

namespace xtal {

namespace {

// The receiver as an Array; CallNative runs a method owned by a class only on values of that
// class, so self here holds an Array.
ArrayObj* Arr(CallArgs& c)
{
    return c.self.Arr();
}

// A negative index counts from the end: with size 5, -1 gives 4 and -6 gives -1, which raises.
// allowEnd lets the position equal size, as insert and slice need to append or take nothing; the
// error quotes the index as written.
size_t Position(CallArgs& c, const Value& index, size_t size, bool allowEnd)
{
    int32_t i = ToInt(c.vm, index, "index");
    int64_t at = i < 0 ? static_cast<int64_t>(size) + i : i;
    if (at < 0 || at > static_cast<int64_t>(size) || (!allowEnd && at == static_cast<int64_t>(size))) {
        Raise(c.vm, c.vm.runtimeErrorClass, MSG_INDEX_OUT_OF_RANGE, std::to_string(i), std::to_string(size));
    }
    return static_cast<size_t>(at);
}

Value ArrSize(CallArgs& c)
{
    return Value::Int(static_cast<int32_t>(Arr(c)->items.size()));
}

Value ArrPushBack(CallArgs& c)
{
    // The growth is recorded before the element is added, so anything it raises leaves the items
    // as they were.
    GrowArray(c.vm, Arr(c), 1);
    Arr(c)->items.push_back(c.args[0]);
    return c.self;
}

// Moving every element up or down is work in proportion to the array.
void ChargeMove(VM& vm, size_t elements)
{
    // Cost grows with the element count times the size of a Value, so shifting a large array costs
    // in proportion.
    ChargeWork(vm, elements * sizeof(Value) * kUnitsPerByte);
}

Value ArrPushFront(CallArgs& c)
{
    // Every existing element shifts up by one, so the whole size is charged.
    ChargeMove(c.vm, Arr(c)->items.size());
    GrowArray(c.vm, Arr(c), 1);
    Arr(c)->items.insert(Arr(c)->items.begin(), c.args[0]);
    return c.self;
}

Value ArrPopBack(CallArgs& c)
{
    ArrayObj* a = Arr(c);
    // Checked first: back() on an empty vector is undefined.
    if (a->items.empty()) {
        Raise(c.vm, c.vm.runtimeErrorClass, MSG_EMPTY_ARRAY, "pop_back");
    }
    Value v = a->items.back();
    a->items.pop_back();
    ShrinkArray(c.vm, a, 1);
    return v;
}

Value ArrPopFront(CallArgs& c)
{
    ArrayObj* a = Arr(c);
    if (a->items.empty()) {
        Raise(c.vm, c.vm.runtimeErrorClass, MSG_EMPTY_ARRAY, "pop_front");
    }
    // Removing the front shifts every remaining element down, so the size is charged before the
    // erase.
    ChargeMove(c.vm, a->items.size());
    Value v = a->items.front();
    a->items.erase(a->items.begin());
    ShrinkArray(c.vm, a, 1);
    return v;
}

Value ArrFront(CallArgs& c)
{
    if (Arr(c)->items.empty()) {
        Raise(c.vm, c.vm.runtimeErrorClass, MSG_EMPTY_ARRAY, "front");
    }
    return Arr(c)->items.front();
}

Value ArrBack(CallArgs& c)
{
    if (Arr(c)->items.empty()) {
        Raise(c.vm, c.vm.runtimeErrorClass, MSG_EMPTY_ARRAY, "back");
    }
    return Arr(c)->items.back();
}

Value ArrInsert(CallArgs& c)
{
    ArrayObj* a = Arr(c);
    size_t at = Position(c, c.args[0], a->items.size(), true);
    // Only the elements after the position move: inserting at size (appending) charges nothing.
    ChargeMove(c.vm, a->items.size() - at);
    GrowArray(c.vm, a, 1);
    a->items.insert(a->items.begin() + static_cast<ptrdiff_t>(at), c.args[1]);
    return c.self;
}

Value ArrErase(CallArgs& c)
{
    ArrayObj* a = Arr(c);
    size_t at = Position(c, c.args[0], a->items.size(), false);
    // The count defaults to 1, a negative one becomes 0, and it is cut to what remains: with size
    // 5, erase(3, 10) removes 2, and ShrinkArray is told the 2 actually removed.
    int32_t n = c.count > 1 ? ToInt(c.vm, c.args[1], "erase") : 1;
    size_t count = n < 0 ? 0 : static_cast<size_t>(n);
    if (count > a->items.size() - at) {
        count = a->items.size() - at;
    }
    ChargeMove(c.vm, a->items.size() - at);
    a->items.erase(a->items.begin() + static_cast<ptrdiff_t>(at), a->items.begin() + static_cast<ptrdiff_t>(at + count));
    ShrinkArray(c.vm, a, count);
    return c.self;
}

Value ArrClear(CallArgs& c)
{
    // The size is read before clear(), which would make it 0.
    ShrinkArray(c.vm, Arr(c), Arr(c)->items.size());
    Arr(c)->items.clear();
    return c.self;
}

Value ArrResize(CallArgs& c)
{
    int32_t n = ToInt(c.vm, c.args[0], "resize");
    // A negative size is reported as an out-of-range index, with the current size.
    if (n < 0) {
        Raise(c.vm, c.vm.runtimeErrorClass, MSG_INDEX_OUT_OF_RANGE, std::to_string(n), std::to_string(Arr(c)->items.size()));
    }
    size_t size = Arr(c)->items.size();
    // The array is grown or shrunk by the difference; an equal size shrinks by 0.
    if (static_cast<size_t>(n) > size) {
        GrowArray(c.vm, Arr(c), static_cast<size_t>(n) - size);
    } else {
        ShrinkArray(c.vm, Arr(c), size - static_cast<size_t>(n));
    }
    Arr(c)->items.resize(static_cast<size_t>(n));
    return c.self;
}

Value ArrIsEmpty(CallArgs& c)
{
    return Value::Bool(Arr(c)->items.empty());
}

Value ArrClone(CallArgs& c)
{
    ArrayObj* a = NewArray(c.vm, Arr(c)->items.size());
    // The new array was sized to match, so the copy assigns into an array of the same length.
    a->items = Arr(c)->items;
    return Value::Object(T_ARRAY, a);
}

Value ArrEach(CallArgs& c)
{
    return Value::Object(T_ITER, NewIter(c.vm, IK_ARRAY, c.self));
}

Value ArrReverse(CallArgs& c)
{
    const std::vector<Value>& items = Arr(c)->items;
    ArrayObj* a = NewArray(c.vm, items.size());
    // reverse_copy writes into the existing elements, relying on NewArray having made exactly
    // items.size() of them.
    std::reverse_copy(items.begin(), items.end(), a->items.begin());
    return Value::Object(T_ARRAY, a);
}

Value ArrSlice(CallArgs& c)
{
    ArrayObj* src = Arr(c);
    size_t at = Position(c, c.args[0], src->items.size(), true);
    // Without a count the slice runs to the end: with size 4, slice(-2) starts at 2 and takes 2;
    // slice(4) is empty.
    int32_t n = c.count > 1 ? ToInt(c.vm, c.args[1], "slice") : static_cast<int32_t>(src->items.size() - at);
    size_t count = n < 0 ? 0 : static_cast<size_t>(n);
    if (count > src->items.size() - at) {
        count = src->items.size() - at;
    }
    ArrayObj* a = NewArray(c.vm, count);
    for (size_t i = 0; i < count; ++i) {
        a->items[i] = src->items[at + i];
    }
    return Value::Object(T_ARRAY, a);
}

Value ArrayConstruct(CallArgs& c)
{
    if (c.count > 1) {
        Raise(c.vm, c.vm.argumentErrorClass, MSG_ARG_COUNT, "Array", "0..1", std::to_string(c.count));
    }
    // Array() and a negative size both give an empty array; more than one argument is an
    // argument-count error.
    int32_t n = c.count ? ToInt(c.vm, c.args[0], "Array") : 0;
    if (n < 0) {
        n = 0;
    }
    return Value::Object(T_ARRAY, NewArray(c.vm, static_cast<size_t>(n)));
}

} // namespace

void InstallArrayLib(VM& vm, ClassObj* any)
{
    ClassObj* arrayClass = MakeBuiltinClass(vm, "Array", any);
    // Array values find this class through classOf, which CallNative also compares with a method's
    // owner.
    vm.classOf[T_ARRAY] = arrayClass;
    arrayClass->construct = ArrayConstruct;
    Def(vm, arrayClass, "size", ArrSize, 0, 0);
    Def(vm, arrayClass, "length", ArrSize, 0, 0);
    Def(vm, arrayClass, "push_back", ArrPushBack, 1, 1);
    Def(vm, arrayClass, "pop_back", ArrPopBack, 0, 0);
    Def(vm, arrayClass, "push_front", ArrPushFront, 1, 1);
    Def(vm, arrayClass, "pop_front", ArrPopFront, 0, 0);
    Def(vm, arrayClass, "front", ArrFront, 0, 0);
    Def(vm, arrayClass, "back", ArrBack, 0, 0);
    Def(vm, arrayClass, "insert", ArrInsert, 2, 2);
    // erase and slice read their second argument only when c.count is above 1.
    Def(vm, arrayClass, "erase", ArrErase, 1, 2);
    Def(vm, arrayClass, "clear", ArrClear, 0, 0);
    Def(vm, arrayClass, "resize", ArrResize, 1, 1);
    Def(vm, arrayClass, "is_empty", ArrIsEmpty, 0, 0);
    Def(vm, arrayClass, "clone", ArrClone, 0, 0);
    Def(vm, arrayClass, "each", ArrEach, 0, 0);
    Def(vm, arrayClass, "reverse", ArrReverse, 0, 0);
    Def(vm, arrayClass, "slice", ArrSlice, 1, 2);
}

} // namespace xtal

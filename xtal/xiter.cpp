// Iteration: one step routine for every iterable (arrays, maps, ranges, strings, fibers,
// objects with block_first and block_next, and the lazy adaptors over them), ranges, and
// the library methods every iterable shares.
#include "xvm.h"

#include <cmath>
#include <cstring>

namespace xtal {

// ======================================================================================
// Steps and copies
// ======================================================================================

namespace {

// The most values a library loop or adaptor reads from one step of its source; callers clamp the
// count a step returns to this, so any further values are dropped.
const int kMaxStepValues = 8;
const int kMaxEachChain = 16;

// Writes count values into out[0..n-1]: missing ones are undefined, extra ones dropped.
int Deliver(const Value* values, int count, Value* out, int n)
{
    // Slots past count get undefined, and values past n are never copied; with count 3 and n 1,
    // out[0] is values[0] and 3 is returned.
    for (int i = 0; i < n; ++i) {
        out[i] = i < count ? values[i] : Value::Undefined();
    }
    // An empty step still counts as one value, so 0 stays the only answer that means the iterable
    // has ended.
    return count < 1 ? 1 : count;
}

// A result that may hold several values: (a, b) spreads, anything else is one value.
int Spread(const Value& r, Value* out, int n)
{
    if (r.tag == T_VALUES) {
        ValuesObj* v = r.Vals();
        return Deliver(v->items, static_cast<int>(v->count), out, n);
    }
    return Deliver(&r, 1, out, n);
}

// The answer of block_first or block_next: (iterator, values...), null iterator at the end.
int UserStep(IterObj* it, const Value& r, Value* out, int n)
{
    // A plain answer is itself the next iterator and carries no values; only a Values answer
    // splits into an iterator and its values.
    Value iter = r;
    const Value* values = nullptr;
    int count = 0;
    if (r.tag == T_VALUES) {
        ValuesObj* v = r.Vals();
        iter = v->count > 0 ? v->items[0] : Value::Undefined();
        values = v->items + 1;
        count = v->count > 0 ? static_cast<int>(v->count) - 1 : 0;
    }
    // A falsy iterator ends the walk: fn becomes null and started becomes 2, so later steps return
    // 0 without sending again, and IterBreak sends nothing.
    if (!iter.Truthy()) {
        it->fn = Value::Null();
        it->started = 2;
        return 0;
    }
    it->fn = iter;
    return Deliver(values, count, out, n);
}

Value Call(VM& vm, const Value& fn, const Value* args, int n)
{
    return CallValue(vm, fn, Value::Null(), args, n);
}

// An adaptor's step of the iterator it reads from: a level of C++ depth.
int StepSource(VM& vm, const Value& source, Value* out, int n)
{
    CLevel level(vm);
    return IterStep(vm, source.It(), out, n);
}

// The step state is copied, but source is the same value, so the copy walks the same array, map or
// string from the same position.
IterObj* CopyIter(VM& vm, IterObj* from)
{
    IterObj* it = NewIter(vm, from->kind, from->source);
    it->fn = from->fn;
    it->pos = from->pos;
    it->end = from->end;
    it->step = from->step;
    it->started = from->started;
    return it;
}

// ======================================================================================
// Ranges
// ======================================================================================

bool InRange(VM& vm, const RangeObj* r, const Value& v)
{
    // Only numbers against number ends, or a string against a string lower end, can be in a range;
    // every other pairing is false rather than an error.
    if (!(v.IsNumber() && r->lo.IsNumber() && r->hi.IsNumber()) && !(v.tag == T_STRING && r->lo.tag == T_STRING)) {
        return false;
    }
    // NaN is in no range, and no range with a NaN end holds anything.
    for (const Value* x : { &v, &r->lo, &r->hi }) {
        if (x->tag == T_FLOAT && std::isnan(x->f)) {
            return false;
        }
    }
    // An open end excludes equality: for 1..<5 and v = 5, Compare(5, 5) is 0, which is not below
    // 0, so 5 is outside.
    bool aboveLo = (r->kind & RK_LEFT_OPEN) ? Compare(vm, r->lo, v) < 0 : Compare(vm, r->lo, v) <= 0;
    bool belowHi = (r->kind & RK_RIGHT_OPEN) ? Compare(vm, v, r->hi) < 0 : Compare(vm, v, r->hi) <= 0;
    return aboveLo && belowHi;
}

// An iterator over the Ints or the one-byte characters of a range.
IterObj* RangeIter(VM& vm, const Value& rv)
{
    const RangeObj* r = rv.Rng();
    int32_t lo;
    int32_t hi;
    uint8_t kind = IK_RANGE;
    // Both ends must be Ints, or both one-byte strings; anything else cannot be iterated.
    if (r->lo.tag == T_INT && r->hi.tag == T_INT) {
        lo = r->lo.i;
        hi = r->hi.i;
    } else if (r->lo.tag == T_STRING && r->hi.tag == T_STRING && r->lo.Str()->length == 1 && r->hi.Str()->length == 1) {
        lo = static_cast<unsigned char>(r->lo.Str()->data[0]);
        hi = static_cast<unsigned char>(r->hi.Str()->data[0]);
        kind = IK_CHARS;
    } else {
        Raise(vm, vm.typeErrorClass, MSG_NOT_ITERABLE, TypeName(vm, rv));
    }
    // Counted in 64 bits: the last Int of a closed range has no successor.
    int64_t first = static_cast<int64_t>(lo) + ((r->kind & RK_LEFT_OPEN) ? 1 : 0);
    int64_t last = static_cast<int64_t>(hi) - ((r->kind & RK_RIGHT_OPEN) ? 1 : 0);
    IterObj* it = NewIter(vm, kind, rv);
    // The clamps only matter when the range is empty. With lo = INT32_MAX and an open left end,
    // first is 2^31 and last is at most INT32_MAX, so step is 0 and the clamped pos is never
    // delivered.
    it->pos = static_cast<int32_t>(first > INT32_MAX ? INT32_MAX : first);
    it->end = static_cast<int32_t>(last < INT32_MIN ? INT32_MIN : last);
    // Ranges only count upward: 1..<1 gives first 1 and last 0, and 3..1 gives first 3 and last 1,
    // so both are empty.
    it->step = first <= last ? 1 : 0;   // 0: nothing left
    return it;
}

} // namespace

// Two calls to Less; 0 comes back whenever neither is less, which includes values that are
// unordered.
int Compare(VM& vm, const Value& a, const Value& b)
{
    if (Less(vm, a, b)) {
        return -1;
    }
    return Less(vm, b, a) ? 1 : 0;
}

bool RangeContains(VM& vm, const Value& range, const Value& v)
{
    return InRange(vm, range.Rng(), v);
}

// ======================================================================================
// Making iterators
// ======================================================================================

Value MakeIter(VM& vm, const Value& v)
{
    return MakeIterFrom(vm, v, 0);
}

Value MakeIterFrom(VM& vm, const Value& v, int depth)
{
    // An each that answers with yet another object that has an each: only so many times.
    if (depth > kMaxEachChain) {
        Raise(vm, vm.typeErrorClass, MSG_NOT_ITERABLE, TypeName(vm, v));
    }
    // The depth argument bounds each chains that come back through the recursive calls below;
    // CLevel counts this frame as a level of C++ depth.
    CLevel level(vm);
    switch (v.tag) {
    case T_ARRAY:
        return Value::Object(T_ITER, NewIter(vm, IK_ARRAY, v));
    case T_MAP:
        return Value::Object(T_ITER, NewIter(vm, IK_MAP_PAIRS, v));
    case T_STRING:
        return Value::Object(T_ITER, NewIter(vm, IK_CHARS, v));
    case T_VALUES:
    case T_ARGS:
        return Value::Object(T_ITER, NewIter(vm, IK_VALUES, v));
    case T_RANGE:
        return Value::Object(T_ITER, RangeIter(vm, v));
    case T_FIBER:
        return Value::Object(T_ITER, NewIter(vm, IK_FIBER, v));
    case T_ITER: {
        // Each loop walks its own copy, so an iterator value can be walked again; adaptors
        // copy what they read from too. Fibers and script iterators keep their own state.
        IterObj* from = v.It();
        // These two are handed back as they stand, so walking them again continues where the last
        // walk stopped rather than starting over.
        if (from->kind == IK_FIBER || from->kind == IK_USER) {
            return v;
        }
        IterObj* it = CopyIter(vm, from);
        Value result = Value::Object(T_ITER, it);
        // Kinds from IK_MAP_FN upward are treated here as adaptors, and their source is copied in
        // turn, so a copied adaptor never advances the chain it was copied from.
        if (it->kind >= IK_MAP_FN && it->source.tag == T_ITER) {
            it->source = MakeIterFrom(vm, it->source, depth + 1);
        }
        // A zip keeps its second source in fn, so that one is copied as well.
        if (it->kind == IK_ZIP && it->fn.tag == T_ITER) {
            it->fn = MakeIterFrom(vm, it->fn, depth + 1);
        }
        return result;
    }
    case T_INSTANCE:
    case T_BOUND: {
        // block_first is checked before each, so an object that has both is walked through its
        // block methods.
        if (LookupSendMember(vm, v, vm.sBlockFirst)) {
            return Value::Object(T_ITER, NewIter(vm, IK_USER, v));
        }
        if (LookupSendMember(vm, v, vm.sEach)) {
            // The value each returns is turned into an iterator in turn, one level deeper, which
            // is how kMaxEachChain is reached.
            return MakeIterFrom(vm, Send(vm, v, vm.sEach, nullptr, 0), depth + 1);
        }
        break;
    }
    default:
        break;
    }
    Raise(vm, vm.typeErrorClass, MSG_NOT_ITERABLE, TypeName(vm, v));
}

// ======================================================================================
// The step routine
// ======================================================================================

int IterStepToRegisters(VM& vm, IterObj* it, Value* out, int n)
{
    // Each step is charged: a library loop over a long iterable costs what it walks.
    ChargeWork(vm, kUnitsPerStepOfLoop);
    switch (it->kind) {
    case IK_ARRAY: {
        ArrayObj* arr = it->source.Arr();
        // Length and items are read again on every step, so an array that grows or shrinks during
        // a walk is followed by position.
        if (static_cast<size_t>(it->pos) >= arr->items.size()) {
            return 0;
        }
        return Deliver(&arr->items[static_cast<size_t>(it->pos++)], 1, out, n);
    }
    case IK_MAP_PAIRS:
    case IK_MAP_KEYS:
    case IK_MAP_VALUES: {
        MapObj* m = it->source.MapPtr();
        // Erased entries stay until they outnumber the live ones: each one stepped over is
        // charged as a slot looked at, so a walk costs what it visits.
        while (static_cast<size_t>(it->pos) < m->entries.size() && m->entries[static_cast<size_t>(it->pos)].key.tag == T_EMPTY) {
            ChargeWork(vm, kUnitsPerProbe);
            ++it->pos;
        }
        if (static_cast<size_t>(it->pos) >= m->entries.size()) {
            return 0;
        }
        const MapEntry& e = m->entries[static_cast<size_t>(it->pos++)];
        if (it->kind == IK_MAP_PAIRS) {
            Value pair[2] = { e.key, e.value };
            return Deliver(pair, 2, out, n);
        }
        return Deliver(it->kind == IK_MAP_KEYS ? &e.key : &e.value, 1, out, n);
    }
    case IK_RANGE: {
        // step 0 marks a range that is used up. The last Int is delivered and then step is cleared
        // rather than moving pos past end, so a range ending at INT32_MAX never overflows. For
        // 1..3, pos goes 1, 2, 3, and the step that delivers 3 sets step to 0.
        if (it->step == 0) {
            return 0;
        }
        Value v = Value::Int(it->pos);
        if (it->pos == it->end) {
            it->step = 0;
        } else {
            ++it->pos;
        }
        return Deliver(&v, 1, out, n);
    }
    case IK_CHARS: {
        Value v;
        if (it->source.tag == T_RANGE) {
            // a range of one-byte characters
            if (it->step == 0) {
                return 0;
            }
            // For a range of characters, pos holds a byte value, and each step makes a fresh
            // one-byte String from it.
            char c = static_cast<char>(it->pos);
            v = Value::Object(T_STRING, NewString(vm, &c, 1));
            if (it->pos == it->end) {
                it->step = 0;
            } else {
                ++it->pos;
            }
        } else {
            StringObj* s = it->source.Str();
            if (static_cast<uint32_t>(it->pos) >= s->length) {
                return 0;
            }
            // A character's length comes from the lead byte and is clamped to at least 1 and to
            // the bytes left, so a two-byte lead at the last byte yields a one-byte String.
            size_t len = static_cast<size_t>(vm.setting.chCodeLib->CharLength(static_cast<unsigned char>(s->data[it->pos])));
            if (len < 1) {
                len = 1;
            }
            if (it->pos + len > s->length) {
                len = s->length - static_cast<size_t>(it->pos);
            }
            v = Value::Object(T_STRING, NewString(vm, s->data + it->pos, len));
            it->pos += static_cast<int32_t>(len);
        }
        return Deliver(&v, 1, out, n);
    }
    case IK_VALUES: {
        const Value* items;
        size_t count;
        // Args iterate over their positional values only.
        if (it->source.tag == T_VALUES) {
            items = it->source.Vals()->items;
            count = it->source.Vals()->count;
        } else {
            items = it->source.Argv()->pos.data();
            count = it->source.Argv()->pos.size();
        }
        if (static_cast<size_t>(it->pos) >= count) {
            return 0;
        }
        return Deliver(&items[it->pos++], 1, out, n);
    }
    case IK_FIBER: {
        Value fiber = it->source;
        Value r = Call(vm, fiber, nullptr, 0);
        // What the fiber returns when it ends is no element.
        if (fiber.Fib()->state == FS_DEAD) {
            return 0;
        }
        return Spread(r, out, n);
    }
    case IK_USER: {
        if (it->started == 2) {
            return 0;
        }
        Value r;
        // started is 0 before block_first is sent, 1 while the walk goes on (fn is the current
        // iterator), and 2 once it has ended or been broken off.
        if (!it->started) {
            it->started = 1;
            r = Send(vm, it->source, vm.sBlockFirst, nullptr, 0);
        } else {
            r = Send(vm, it->fn, vm.sBlockNext, nullptr, 0);
        }
        return UserStep(it, r, out, n);
    }
    case IK_MAP_FN: {
        Value got[kMaxStepValues];
        int k = StepSource(vm, it->source, got, kMaxStepValues);
        if (k == 0) {
            return 0;
        }
        // k may exceed the buffer when the source gives more than kMaxStepValues values, so only
        // the values actually stored are passed to fn.
        Value r = Call(vm, it->fn, got, k < kMaxStepValues ? k : kMaxStepValues);
        return Deliver(&r, 1, out, n);
    }
    case IK_SELECT: {
        for (;;) {
            // Each candidate gets its own PinScope, so a long run of rejected elements does not
            // hold pins across passes; the accepted values are pinned again by IterStep.
            PinScope pass(vm);
            Value got[kMaxStepValues];
            int k = StepSource(vm, it->source, got, kMaxStepValues);
            if (k == 0) {
                return 0;
            }
            int count = k < kMaxStepValues ? k : kMaxStepValues;
            if (Call(vm, it->fn, got, count).Truthy()) {
                return Deliver(got, count, out, n);
            }
        }
    }
    case IK_WITH_INDEX: {
        Value got[kMaxStepValues];
        // The index goes in front of the source's values: with_index(10) over [a, b] yields (10,
        // a) and then (11, b).
        got[0] = Value::Int(it->pos);
        int k = StepSource(vm, it->source, got + 1, kMaxStepValues - 1);
        if (k == 0) {
            return 0;
        }
        // The increment goes through uint32_t, so INT32_MAX is followed by INT32_MIN with no
        // signed overflow.
        it->pos = static_cast<int32_t>(static_cast<uint32_t>(it->pos) + 1u);   // Ints wrap
        return Deliver(got, k + 1 < kMaxStepValues ? k + 1 : kMaxStepValues, out, n);
    }
    case IK_TAKE:
        // pos counts the elements already taken and end is the limit set by ItTake; once the limit
        // is reached, the source is not stepped again.
        if (it->pos >= it->end) {
            return 0;
        }
        ++it->pos;
        return StepSource(vm, it->source, out, n);
    case IK_ZIP: {
        Value pair[2];
        // Each side gives one value. When the first side steps and the second has ended, the first
        // side's element is used up and lost.
        if (StepSource(vm, it->source, pair, 1) == 0) {
            return 0;
        }
        if (StepSource(vm, it->fn, pair + 1, 1) == 0) {
            return 0;
        }
        return Deliver(pair, 2, out, n);
    }
    default:
        return 0;
    }
}

// What a step gives may be in no register or object any more (a callback made it, or
// dropped it from its array): it stays pinned to the caller.
int IterStep(VM& vm, IterObj* it, Value* out, int n)
{
    // Only the slots actually written, the smaller of k and n, are pinned.
    int k = IterStepToRegisters(vm, it, out, n);
    for (int i = 0; i < k && i < n; ++i) {
        Pin(vm, out[i]);
    }
    return k;
}

void IterBreak(VM& vm, IterObj* it)
{
    // Only a user iterator whose walk is under way, with a current iterator, is told anything;
    // every other iterator has nothing to release.
    if (it->kind != IK_USER || it->started != 1 || !it->fn.Truthy()) {
        return;
    }
    Value iter = it->fn;
    // The walk is marked ended before block_break is sent, so a later step returns 0 and a second
    // break sends nothing.
    it->started = 2;
    // block_break is optional and is sent only when the iterator has it.
    if (LookupSendMember(vm, iter, vm.sBlockBreak)) {
        Send(vm, iter, vm.sBlockBreak, nullptr, 0);
    }
}

} // namespace xtal

// ======================================================================================
// Lazy adaptors
// ======================================================================================

namespace xtal {

namespace {

// An iterator over the receiver (made here, so pinned while the method walks it).
struct Walk {
    // Because MakeIter copies library iterators, a method walking an iterator receiver leaves that
    // receiver's position unchanged; fibers and user iterators are the exceptions.
    Walk(CallArgs& c) : vm(c.vm), iter(MakeIter(c.vm, c.self)) {}
    int Step(Value* out, int n) { return IterStep(vm, iter.It(), out, n); }
    VM& vm;
    Value iter;
};

Value Adaptor(CallArgs& c, uint8_t kind, const Value& fn)
{
    // The adaptor reads from a fresh iterator over the receiver, so building it steps nothing; the
    // walk happens lazily when the adaptor itself is stepped.
    Value source = MakeIter(c.vm, c.self);
    IterObj* it = NewIter(c.vm, kind, source);
    it->fn = fn;
    it->pos = 0;
    return Value::Object(T_ITER, it);
}

// Several values of one step become one Values; one stays as it is.
Value Gather(VM& vm, const Value* got, int k)
{
    // Callers pass k of at least 1, so got[0] is always a delivered value.
    if (k <= 1) {
        return got[0];
    }
    return Value::Object(T_VALUES, NewValues(vm, got, static_cast<uint32_t>(k)));
}

Value ItMap(CallArgs& c)
{
    return Adaptor(c, IK_MAP_FN, c.args[0]);
}

Value ItSelect(CallArgs& c)
{
    return Adaptor(c, IK_SELECT, c.args[0]);
}

Value ItWithIndex(CallArgs& c)
{
    Value r = Adaptor(c, IK_WITH_INDEX, Value::Null());
    // The start index is optional and defaults to 0.
    r.It()->pos = c.count > 0 ? ToInt(c.vm, c.args[0], "with_index") : 0;
    return r;
}

Value ItTake(CallArgs& c)
{
    int32_t n = ToInt(c.vm, c.args[0], "take");
    Value r = Adaptor(c, IK_TAKE, Value::Null());
    // A negative count is stored as 0, so take(-1) yields nothing.
    r.It()->end = n < 0 ? 0 : n;
    return r;
}

Value ItZip(CallArgs& c)
{
    // The other iterable becomes an iterator now, so a value that cannot be iterated raises when
    // zip is called rather than at the first step.
    Value other = MakeIter(c.vm, c.args[0]);
    return Adaptor(c, IK_ZIP, other);
}

// ======================================================================================
// Finding, folding and joining
// ======================================================================================

Value ItFind(CallArgs& c)
{
    Walk w(c);
    for (;;) {
        PinScope pass(c.vm);
        Value got[kMaxStepValues];
        int k = w.Step(got, kMaxStepValues);
        // When no element matches, the answer is undefined.
        if (k == 0) {
            return Value::Undefined();
        }
        int count = k < kMaxStepValues ? k : kMaxStepValues;
        if (Call(c.vm, c.args[0], got, count).Truthy()) {
            // A multi-valued step such as a map pair is returned as one Values.
            return Gather(c.vm, got, count);
        }
    }
}

Value ItInject(CallArgs& c)
{
    Walk w(c);
    Value acc = c.args[0];
    // The accumulator may live in no register between steps, so it is kept rooted and re-rooted
    // after every call.
    TempRoot keep(c.vm, acc);
    for (;;) {
        PinScope pass(c.vm);
        Value got[kMaxStepValues + 1];
        // The step writes from slot 1 so that the accumulator can go in slot 0. inject(0, f) over
        // [1, 2] calls f(0, 1), then f(that result, 2).
        int k = w.Step(got + 1, kMaxStepValues);
        if (k == 0) {
            return acc;
        }
        got[0] = acc;
        acc = Call(c.vm, c.args[1], got, 1 + (k < kMaxStepValues ? k : kMaxStepValues));
        keep.Set(acc);
    }
}

// The greatest (or least) element by <, or by a function that tells whether a is less than b.
Value Extreme(CallArgs& c, bool greatest)
{
    Walk w(c);
    Value best = Value::Undefined();
    TempRoot keepBest(c.vm, best);
    bool have = false;
    for (;;) {
        PinScope pass(c.vm);
        Value v;
        // An empty iterable gives undefined.
        if (!w.Step(&v, 1)) {
            break;
        }
        if (!have) {
            best = v;
            keepBest.Set(best);
            have = true;
            continue;
        }
        bool less;
        if (c.count > 0) {
            // The function is asked whether its first argument is less than its second. For the
            // greatest, f(best, v) being true replaces best with v; for the least, f(v, best). A
            // tie never replaces, so the earliest of equal elements wins.
            Value pair[2] = { greatest ? best : v, greatest ? v : best };
            less = Call(c.vm, c.args[0], pair, 2).Truthy();
        } else {
            less = greatest ? Less(c.vm, best, v) : Less(c.vm, v, best);
        }
        if (less) {
            best = v;
            keepBest.Set(best);
        }
    }
    return best;
}

Value ItMaxElement(CallArgs& c)
{
    return Extreme(c, true);
}

Value ItMinElement(CallArgs& c)
{
    return Extreme(c, false);
}

Value ItJoin(CallArgs& c)
{
    std::string sep;
    if (c.count > 0) {
        // The separator must be a String; with no argument, elements are joined with nothing
        // between them.
        if (c.args[0].tag != T_STRING) {
            Raise(c.vm, c.vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(c.vm, c.args[0]), "String");
        }
        // Copying the separator into sep is charged by its length.
        ChargeWork(c.vm, c.args[0].Str()->length * kUnitsPerByte);
        sep.assign(c.args[0].Str()->data, c.args[0].Str()->length);
    }
    Walk w(c);
    std::string s;
    bool first = true;
    for (;;) {
        PinScope pass(c.vm);
        Value v;
        if (!w.Step(&v, 1)) {
            break;
        }
        if (!first) {
            // the separator is text appended like any other
            ChargeText(c.vm, s.size() + sep.size(), sep.size());
            s += sep;
        }
        first = false;
        size_t before = s.size();
        // Each element is converted with ToStr and charged by the bytes it adds.
        s += ToStr(c.vm, v);
        ChargeText(c.vm, s.size(), s.size() - before);
    }
    return Value::Object(T_STRING, NewString(c.vm, s));
}

Value ItToArray(CallArgs& c)
{
    return ToArray(c.vm, c.self);
}

Value ItToMap(CallArgs& c)
{
    return ToMap(c.vm, c.self);
}

// ======================================================================================
// The block methods and each
// ======================================================================================

Value IterSelf(CallArgs& c)
{
    return c.self;
}

// block_first and block_next of a library iterator: (the iterator, values...), or null at the end.
Value IterBlockNext(CallArgs& c)
{
    // The answer begins with the iterator itself, so the walk goes on with the same object, whose
    // own position gives the next values; block_first and block_next can therefore share this
    // routine.
    Value got[kMaxStepValues + 1];
    got[0] = c.self;
    int k = IterStep(c.vm, c.self.It(), got + 1, kMaxStepValues);
    if (k == 0) {
        return Value::Null();
    }
    return Value::Object(T_VALUES, NewValues(c.vm, got, static_cast<uint32_t>(1 + (k < kMaxStepValues ? k : kMaxStepValues))));
}

Value AnyEach(CallArgs& c)
{
    // Asking for each gives an iterator over the receiver.
    return MakeIter(c.vm, c.self);
}

// ======================================================================================
// Map and select of Arrays
// ======================================================================================

// Arrays map (select) into Arrays, reading by position: the function may change the array.
Value ArrayMapped(CallArgs& c, bool select)
{
    ArrayObj* src = c.self.Arr();
    Value out = Value::Object(T_ARRAY, NewArray(c.vm, 0));
    // size() is read before every call, so elements the function appends are visited too, and a
    // shrinking array ends the loop early. Each element is copied to v before the call.
    for (size_t i = 0; i < src->items.size(); ++i) {
        PinScope pass(c.vm);
        Value v = src->items[i];
        Value r = Call(c.vm, c.args[0], &v, 1);
        if (select && !r.Truthy()) {
            continue;
        }
        GrowArray(c.vm, out.Arr(), 1);
        out.Arr()->items.push_back(select ? v : r);
    }
    return out;
}

Value ArrMap(CallArgs& c)
{
    return ArrayMapped(c, false);
}

Value ArrSelect(CallArgs& c)
{
    return ArrayMapped(c, true);
}

// ======================================================================================
// Range methods
// ======================================================================================

Value RangeBegin(CallArgs& c)
{
    return c.self.Rng()->lo;
}

Value RangeEnd(CallArgs& c)
{
    return c.self.Rng()->hi;
}

Value RangeLeftClosed(CallArgs& c)
{
    return Value::Bool(!(c.self.Rng()->kind & RK_LEFT_OPEN));
}

Value RangeRightClosed(CallArgs& c)
{
    return Value::Bool(!(c.self.Rng()->kind & RK_RIGHT_OPEN));
}

} // namespace

// ======================================================================================
// Conversions
// ======================================================================================

Value ToArray(VM& vm, const Value& v)
{
    // An Array is returned as it is, not copied, and likewise a Map by ToMap.
    if (v.tag == T_ARRAY) {
        return v;
    }
    Value iter = MakeIter(vm, v);
    Value out = Value::Object(T_ARRAY, NewArray(vm, 0));
    for (;;) {
        PinScope pass(vm);
        Value got[kMaxStepValues];
        int k = IterStep(vm, iter.It(), got, kMaxStepValues);
        if (k == 0) {
            return out;
        }
        // A step of several values becomes one Values item, so a map becomes an Array of (key,
        // value) Values.
        Value item = Gather(vm, got, k < kMaxStepValues ? k : kMaxStepValues);
        GrowArray(vm, out.Arr(), 1);
        out.Arr()->items.push_back(item);
    }
}

Value ToMap(VM& vm, const Value& v)
{
    if (v.tag == T_MAP) {
        return v;
    }
    Value iter = MakeIter(vm, v);
    Value out = Value::Object(T_MAP, NewMap(vm));
    for (;;) {
        PinScope pass(vm);
        Value pair[2];
        // Only two values of a step are read. A single value that is not a pair gives that key
        // with an undefined value, because Deliver fills pair[1] with undefined.
        int k = IterStep(vm, iter.It(), pair, 2);
        if (k == 0) {
            return out;
        }
        // One value of two parts, (k, v) or [k, v], is a pair too.
        if (k == 1 && pair[0].tag == T_VALUES && pair[0].Vals()->count == 2) {
            const Value* items = pair[0].Vals()->items;
            pair[1] = items[1];
            pair[0] = items[0];
        } else if (k == 1 && pair[0].tag == T_ARRAY && pair[0].Arr()->items.size() == 2) {
            ArrayObj* p = pair[0].Arr();
            pair[1] = p->items[1];
            pair[0] = p->items[0];
        }
        // inserting the pair, besides the step that gave it
        ChargeWork(vm, kUnitsPerStepOfLoop);
        MapSet(vm, out.MapPtr(), pair[0], pair[1]);
    }
}

// ======================================================================================
// Installation
// ======================================================================================

void InstallIterables(VM& vm)
{
    ClassObj* iterClass = vm.classOf[T_ITER];
    // A library iterator's each returns itself, and both block methods step it through
    // IterBlockNext.
    DefMethod(vm, iterClass, "each", IterSelf, 0, 0);
    DefMethod(vm, iterClass, "block_first", IterBlockNext, 0, 0);
    DefMethod(vm, iterClass, "block_next", IterBlockNext, 0, 0);

    ClassObj* rangeClass = vm.classOf[T_RANGE];
    DefMethod(vm, rangeClass, "begin", RangeBegin, 0, 0);
    DefMethod(vm, rangeClass, "end", RangeEnd, 0, 0);
    DefMethod(vm, rangeClass, "is_left_closed", RangeLeftClosed, 0, 0);
    DefMethod(vm, rangeClass, "is_right_closed", RangeRightClosed, 0, 0);

    // T_COUNT is no value tag here; it stands in the list for the class scripts derive from.
    const Tag iterables[] = { T_ITER, T_ARRAY, T_MAP, T_RANGE, T_FIBER, T_STRING, T_VALUES, T_ARGS, T_COUNT };
    for (Tag t : iterables) {
        // T_COUNT: the class scripts derive from
        ClassObj* cls = t == T_COUNT ? vm.iterableClass : vm.classOf[t];
        // The iterator class got its each above, and Arrays, Maps and the scripts' base class get
        // none from this loop.
        if (t != T_ITER && t != T_ARRAY && t != T_MAP && t != T_COUNT) {
            DefMethod(vm, cls, "each", AnyEach, 0, 0);
        }
        bool array = t == T_ARRAY;
        // Arrays map and select eagerly into new Arrays by position; every other iterable gets the
        // lazy adaptors.
        DefMethod(vm, cls, "map", array ? ArrMap : ItMap, 1, 1);
        DefMethod(vm, cls, "collect", array ? ArrMap : ItMap, 1, 1);
        DefMethod(vm, cls, "select", array ? ArrSelect : ItSelect, 1, 1);
        DefMethod(vm, cls, "filter", array ? ArrSelect : ItSelect, 1, 1);
        DefMethod(vm, cls, "with_index", ItWithIndex, 0, 1);
        DefMethod(vm, cls, "take", ItTake, 1, 1);
        DefMethod(vm, cls, "zip", ItZip, 1, 1);
        DefMethod(vm, cls, "find", ItFind, 1, 1);
        DefMethod(vm, cls, "inject", ItInject, 2, 2);
        DefMethod(vm, cls, "max_element", ItMaxElement, 0, 1);
        DefMethod(vm, cls, "min_element", ItMinElement, 0, 1);
        DefMethod(vm, cls, "to_a", ItToArray, 0, 0);
        DefMethod(vm, cls, "to_m", ItToMap, 0, 0);
        DefMethod(vm, cls, "join", ItJoin, 0, 1);
    }
}

} // namespace xtal

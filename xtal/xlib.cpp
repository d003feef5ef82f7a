// Builtin classes and functions: conversions, printing, Int, Float, String, Array,
// Map, Exception, math. There is no random generator and no clock: scripts draw
// random numbers through the game's records only, so that replays repeat.
#include "xvm.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xtal {

namespace {

const int kMaxPrintDepth = 32;
const int kMaxCompareDepth = 200;

StringObj* S(VM& vm, const char* text)
{
    return Intern(vm, text);
}

Value Str(VM& vm, const std::string& s)
{
    return Value::Object(T_STRING, NewString(vm, s));
}

void Def(VM& vm, ClassObj* cls, const char* name, NativeFn fn, int minArgs, int maxArgs)
{
    DefMethod(vm, cls, name, fn, minArgs, maxArgs);
}

void DefFn(VM& vm, ModuleObj* ns, const char* name, NativeFn fn, int minArgs, int maxArgs)
{
    NativeObj* n = NewNative(vm, name, fn, minArgs, maxArgs);
    ns->members.Add(n->name, Value::Object(T_NATIVE, n));
}

ClassObj* MakeBuiltinClass(VM& vm, const char* name, ClassObj* base, uint8_t kind = CK_BUILTIN)
{
    ClassObj* c = NewClass(vm, S(vm, name), base, kind);
    vm.lib->members.Add(c->name, Value::Object(T_CLASS, c));
    return c;
}

std::string FormatFloat(float f)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%g", static_cast<double>(f));
    return buf;
}

std::string ToStrDepth(VM& vm, Value v, int depth);

// An element's to_s may change the list or drop it: the list is pinned and read by position.
std::string Joined(VM& vm, Value list, const char* open, const char* close, int depth)
{
    std::string s = open;
    for (size_t i = 0; i < (list.tag == T_ARRAY ? list.Arr()->items.size() : list.Vals()->count); ++i) {
        PinScope pass(vm);
        if (i) {
            s += ", ";
        }
        Value item = list.tag == T_ARRAY ? list.Arr()->items[i] : list.Vals()->items[i];
        size_t before = s.size();
        s += ToStrDepth(vm, item, depth + 1);
        // a text many times the heap's size stays within its limit
        ChargeText(vm, s.size(), s.size() - before);
        ChargeWork(vm, kUnitsPerElement);
    }
    return s + close;
}

// v by value: a reference into a container could move while an element's to_s runs.
// v is pinned: a to_s of a part of it may drop it from where it came from.
std::string ToStrDepth(VM& vm, Value v, int depth)
{
    if (depth > kMaxPrintDepth) {
        return "...";
    }
    // Each part converted, besides the text it gives: a conversion of shared parts visits each.
    if (depth > 0) {
        ChargeWork(vm, kUnitsPerElement);
    }
    CLevel level(vm);
    Pin(vm, v);
    switch (v.tag) {
    case T_NULL: return "null";
    case T_UNDEFINED: return "undefined";
    case T_TRUE: return "true";
    case T_FALSE: return "false";
    case T_INT: return std::to_string(v.i);
    case T_FLOAT: return FormatFloat(v.f);
    case T_STRING:
        ChargeWork(vm, v.Str()->length * kUnitsPerTextByte);
        return std::string(v.Str()->data, v.Str()->length);
    case T_ARRAY:
        return Joined(vm, v, "[", "]", depth);
    case T_VALUES:
        return Joined(vm, v, "(", ")", depth);
    case T_ARGS: {
        std::string s = "(";
        for (size_t i = 0; i < v.Argv()->pos.size(); ++i) {
            PinScope pass(vm);
            size_t before = s.size();
            s += (i ? ", " : "") + ToStrDepth(vm, v.Argv()->pos[i], depth + 1);
            ChargeText(vm, s.size(), s.size() - before);
            ChargeWork(vm, kUnitsPerElement);
        }
        for (size_t i = 0; i < v.Argv()->named.size(); ++i) {
            PinScope pass(vm);
            StringObj* n = v.Argv()->names[i];
            size_t before = s.size();
            s += (i || !v.Argv()->pos.empty() ? ", " : "") + std::string(n->data, n->length) + ": " +
                ToStrDepth(vm, v.Argv()->named[i], depth + 1);
            ChargeText(vm, s.size(), s.size() - before);
            ChargeWork(vm, kUnitsPerElement);
        }
        return s + ")";
    }
    case T_RANGE: {
        const RangeObj* r = v.Rng();
        static const char* const kSpelling[] = { "..", "..<", "<..", "<..<" };
        return ToStrDepth(vm, r->lo, depth + 1) + kSpelling[r->kind & 3] + ToStrDepth(vm, r->hi, depth + 1);
    }
    case T_MAP: {
        std::string s = "[";
        bool first = true;
        for (size_t i = 0; i < v.MapPtr()->entries.size(); ++i) {
            PinScope pass(vm);
            MapEntry e = v.MapPtr()->entries[i];
            if (e.key.tag == T_EMPTY) {
                continue;
            }
            if (!first) {
                s += ", ";
            }
            first = false;
            // The key's to_s may empty the map and collect: the value is pinned (the key pins itself).
            Pin(vm, e.value);
            size_t before = s.size();
            s += ToStrDepth(vm, e.key, depth + 1);
            s += ": ";
            s += ToStrDepth(vm, e.value, depth + 1);
            ChargeText(vm, s.size(), s.size() - before);
            ChargeWork(vm, kUnitsPerElement);
        }
        return s + (first ? ":]" : "]");
    }
    case T_CLASS:
        return v.Cls()->name ? v.Cls()->name->data : "(class)";
    case T_MODULE:
        return std::string("<module ") + (v.Mod()->name ? v.Mod()->name->data : "") + ">";
    case T_CLOSURE:
        return std::string("<") + ClassOf(vm, v)->name->data + " " + v.Clo()->proto->name->data + ">";
    case T_NATIVE:
        return std::string("<native ") + (v.Nat()->name ? v.Nat()->name->data : "") + ">";
    case T_INSTANCE:
    case T_BOUND: {
        Value* m = LookupSendMember(vm, v, vm.sToS);
        if (m && m->tag != T_NATIVE) {
            Value r = Send(vm, v, vm.sToS, nullptr, 0);
            if (r.tag == T_STRING) {
                return std::string(r.Str()->data, r.Str()->length);
            }
            return ToStrDepth(vm, r, depth + 1);
        }
        if (m && m->tag == T_NATIVE && m->Nat()->owner != vm.anyClass) {
            Value r = CallNative(vm, m->Nat(), v, nullptr, 0);
            if (r.tag == T_STRING) {
                return std::string(r.Str()->data, r.Str()->length);
            }
        }
        return std::string("<") + TypeName(vm, v) + ">";
    }
    default:
        return std::string("<") + TypeName(vm, v) + ">";
    }
}

bool EqualsDepth(VM& vm, const Value& a, const Value& b, int depth)
{
    if (a.tag == T_INT && b.tag == T_INT) {
        return a.i == b.i;
    }
    if (a.IsNumber() && b.IsNumber()) {
        double x = a.tag == T_INT ? static_cast<double>(a.i) : static_cast<double>(a.f);
        double y = b.tag == T_INT ? static_cast<double>(b.i) : static_cast<double>(b.f);
        return x == y;
    }
    if (a.tag != b.tag) {
        return false;
    }
    if (a.tag == T_STRING) {
        return KeyEquals(vm, a, b);
    }
    if (a.tag == T_ARRAY || a.tag == T_VALUES) {
        if (a.o == b.o) {
            return true;
        }
        if (depth > kMaxCompareDepth) {
            Raise(vm, vm.runtimeErrorClass, MSG_NESTED_TOO_DEEP);
        }
        CLevel level(vm, MSG_NESTED_TOO_DEEP);
        const Value* x = a.tag == T_ARRAY ? a.Arr()->items.data() : a.Vals()->items;
        const Value* y = b.tag == T_ARRAY ? b.Arr()->items.data() : b.Vals()->items;
        size_t nx = a.tag == T_ARRAY ? a.Arr()->items.size() : a.Vals()->count;
        size_t ny = b.tag == T_ARRAY ? b.Arr()->items.size() : b.Vals()->count;
        if (nx != ny) {
            return false;
        }
        for (size_t i = 0; i < nx; ++i) {
            // Each visit is charged: arrays that share their parts are compared part by part.
            ChargeWork(vm, kUnitsPerElement);
            if (!EqualsDepth(vm, x[i], y[i], depth + 1)) {
                return false;
            }
        }
        return true;
    }
    return a.IsObject() ? a.o == b.o : true;
}

// --- global functions

// The arguments' texts one after another, each charged before it is appended.
std::string Printed(CallArgs& c)
{
    std::string s;
    for (int i = 0; i < c.count; ++i) {
        PinScope pass(c.vm);
        std::string piece = ToStr(c.vm, c.args[i]);
        ChargeText(c.vm, s.size() + piece.size(), piece.size());
        if (s.empty()) {
            s.swap(piece);
        } else {
            s += piece;
        }
    }
    return s;
}

Value FnPrint(CallArgs& c)
{
    Write(c.vm, Printed(c));
    return Value::Undefined();
}

Value FnPrintln(CallArgs& c)
{
    Write(c.vm, Printed(c) + '\n');
    return Value::Undefined();
}

Value FnPrintf(CallArgs& c)
{
    Write(c.vm, Format(c.vm, c.args[0], c.args + 1, c.count - 1, nullptr, nullptr, 0));
    return Value::Undefined();
}

// --- Any

Value AnyToS(CallArgs& c)
{
    return Str(c.vm, ToStrDepth(c.vm, c.self, 0));
}

Value AnyP(CallArgs& c)
{
    Write(c.vm, ToStr(c.vm, c.self) + "\n");
    return c.self;
}

Value AnyClass(CallArgs& c)
{
    return Value::Object(T_CLASS, ClassOf(c.vm, c.self));
}

// --- numbers

Value NumToI(CallArgs& c)
{
    return Value::Int(ToInt(c.vm, c.self, "to_i"));
}

Value NumToF(CallArgs& c)
{
    return Value::Float(ToFloat(c.vm, c.self, "to_f"));
}

Value IntTimes(CallArgs& c)
{
    IterObj* it = NewIter(c.vm, IK_RANGE, Value::Null());
    it->pos = 0;
    it->end = c.self.i > 0 ? c.self.i - 1 : 0;
    it->step = c.self.i > 0 ? 1 : 0;
    return Value::Object(T_ITER, it);
}

Value NumAbs(CallArgs& c)
{
    if (c.self.tag == T_INT) {
        return Value::Int(c.self.i < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(c.self.i)) : c.self.i);
    }
    return Value::Float(std::fabs(c.self.f));
}

// --- String

StringObj* Self(CallArgs& c)
{
    return c.self.Str();
}

Value StrLength(CallArgs& c)
{
    StringObj* s = Self(c);
    const ChCodeLib& cc = *c.vm.setting.chCodeLib;
    int32_t n = 0;
    ChargeWork(c.vm, s->length * kUnitsPerCharByte);
    for (uint32_t i = 0; i < s->length; ++n) {
        uint32_t len = static_cast<uint32_t>(cc.CharLength(static_cast<unsigned char>(s->data[i])));
        i += len < 1 ? 1 : len;
    }
    return Value::Int(n);
}

Value StrSize(CallArgs& c)
{
    return Value::Int(static_cast<int32_t>(Self(c)->length));
}

bool NumeralByte(char c, bool real)
{
    if (c >= '0' && c <= '9') {
        return true;
    }
    // strtof also reads points, exponents, hex digits, inf and nan(...)
    return real && c != '\0' && (std::isalpha(static_cast<unsigned char>(c)) || std::strchr("+-._()", c));
}

// Walks, charging each byte before it, what the C library's parse may read at the start of
// s: spaces, a sign, then a numeral's bytes. The parse stops within it.
void ChargeNumeral(VM& vm, const StringObj* s, bool real)
{
    size_t i = 0;
    for (; i < s->length && std::isspace(static_cast<unsigned char>(s->data[i])); ++i) {
        ChargeWork(vm, kUnitsPerCharByte);
    }
    if (i < s->length && (s->data[i] == '+' || s->data[i] == '-')) {
        ++i;
    }
    for (; i < s->length && NumeralByte(s->data[i], real); ++i) {
        ChargeWork(vm, kUnitsPerCharByte);
    }
}

// A numeral beyond the Int range gives the nearest Int, whatever the width of long.
Value StrToI(CallArgs& c)
{
    ChargeNumeral(c.vm, Self(c), false);
    long long n = std::strtoll(Self(c)->data, nullptr, 10);
    n = std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, n));
    return Value::Int(static_cast<int32_t>(n));
}

Value StrToF(CallArgs& c)
{
    ChargeNumeral(c.vm, Self(c), true);
    return Value::Float(std::strtof(Self(c)->data, nullptr));
}

Value StrIsEmpty(CallArgs& c)
{
    return Value::Bool(Self(c)->length == 0);
}

const StringObj* TextArg(CallArgs& c, int i)
{
    if (c.args[i].tag != T_STRING) {
        Raise(c.vm, c.vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(c.vm, c.args[i]), "String");
    }
    return c.args[i].Str();
}

size_t CharAt(VM& vm, const StringObj* s, size_t at)
{
    size_t n = static_cast<size_t>(vm.setting.chCodeLib->CharLength(static_cast<unsigned char>(s->data[at])));
    return n < 1 ? 1 : n;
}

// Where pat next starts in s at or after from, on a character boundary (so that a
// Shift-JIS trail byte never matches); s->length when it does not.
size_t FindText(VM& vm, const StringObj* s, size_t from, const StringObj* pat)
{
    // Charged a stretch at a time, and before a comparison that may walk a long pattern.
    const uint64_t kStretch = 64 * kUnitsPerStep;
    uint64_t owed = 0;
    size_t at = from;
    for (; at + pat->length <= s->length; at += CharAt(vm, s, at)) {
        owed += kUnitsPerCharByte + pat->length * kUnitsPerByte;
        if (owed >= kStretch) {
            ChargeWork(vm, owed);
            owed = 0;
        }
        if (std::memcmp(s->data + at, pat->data, pat->length) == 0) {
            break;
        }
    }
    ChargeWork(vm, owed);
    return at + pat->length <= s->length ? at : s->length;
}

// The pieces between each sep (the characters when sep is empty), as an Array.
Value StrSplit(CallArgs& c)
{
    const StringObj* s = Self(c);
    const StringObj* sep = TextArg(c, 0);
    Value out = Value::Object(T_ARRAY, NewArray(c.vm, 0));
    size_t at = 0;
    while (at < s->length || (at == s->length && sep->length > 0)) {
        size_t end = sep->length ? FindText(c.vm, s, at, sep) : at + CharAt(c.vm, s, at);
        if (end > s->length) {
            end = s->length;
        }
        Value piece = Value::Object(T_STRING, NewString(c.vm, s->data + at, end - at));
        GrowArray(c.vm, out.Arr(), 1);
        out.Arr()->items.push_back(piece);
        if (end >= s->length) {
            break;
        }
        at = end + sep->length;
        if (sep->length && at == s->length) {
            // a separator at the very end leaves one empty piece after it
            Value empty = Value::Object(T_STRING, NewString(c.vm, "", 0));
            GrowArray(c.vm, out.Arr(), 1);
            out.Arr()->items.push_back(empty);
            break;
        }
    }
    return out;
}

// The text with the first (or every) pat replaced by with.
Value Replace(CallArgs& c, bool all)
{
    const StringObj* s = Self(c);
    const StringObj* pat = TextArg(c, 0);
    const StringObj* with = TextArg(c, 1);
    if (pat->length == 0) {
        return c.self;
    }
    std::string out;
    size_t at = 0;
    for (;;) {
        size_t found = FindText(c.vm, s, at, pat);
        // Each replacement is a step of the loop; the text is charged before it is copied.
        size_t piece = found - at + (found < s->length ? with->length : 0);
        ChargeText(c.vm, out.size() + piece, piece);
        ChargeWork(c.vm, kUnitsPerStepOfLoop);
        out.append(s->data + at, found - at);
        if (found >= s->length) {
            break;
        }
        out.append(with->data, with->length);
        at = found + pat->length;
        if (!all) {
            ChargeText(c.vm, out.size() + s->length - at, s->length - at);
            out.append(s->data + at, s->length - at);
            break;
        }
    }
    return Str(c.vm, out);
}

Value StrSub(CallArgs& c)
{
    return Replace(c, false);
}

Value StrGsub(CallArgs& c)
{
    return Replace(c, true);
}

// --- Array

ArrayObj* Arr(CallArgs& c)
{
    return c.self.Arr();
}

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
    GrowArray(c.vm, Arr(c), 1);
    Arr(c)->items.push_back(c.args[0]);
    return c.self;
}

// Moving every element up or down is work in proportion to the array.
void ChargeMove(VM& vm, size_t elements)
{
    ChargeWork(vm, elements * sizeof(Value) * kUnitsPerByte);
}

Value ArrPushFront(CallArgs& c)
{
    ChargeMove(c.vm, Arr(c)->items.size());
    GrowArray(c.vm, Arr(c), 1);
    Arr(c)->items.insert(Arr(c)->items.begin(), c.args[0]);
    return c.self;
}

Value ArrPopBack(CallArgs& c)
{
    ArrayObj* a = Arr(c);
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
    ChargeMove(c.vm, a->items.size() - at);
    GrowArray(c.vm, a, 1);
    a->items.insert(a->items.begin() + static_cast<ptrdiff_t>(at), c.args[1]);
    return c.self;
}

Value ArrErase(CallArgs& c)
{
    ArrayObj* a = Arr(c);
    size_t at = Position(c, c.args[0], a->items.size(), false);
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
    ShrinkArray(c.vm, Arr(c), Arr(c)->items.size());
    Arr(c)->items.clear();
    return c.self;
}

Value ArrResize(CallArgs& c)
{
    int32_t n = ToInt(c.vm, c.args[0], "resize");
    if (n < 0) {
        Raise(c.vm, c.vm.runtimeErrorClass, MSG_INDEX_OUT_OF_RANGE, std::to_string(n), std::to_string(Arr(c)->items.size()));
    }
    size_t size = Arr(c)->items.size();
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
    std::reverse_copy(items.begin(), items.end(), a->items.begin());
    return Value::Object(T_ARRAY, a);
}

Value ArrSlice(CallArgs& c)
{
    ArrayObj* src = Arr(c);
    size_t at = Position(c, c.args[0], src->items.size(), true);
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
    int32_t n = c.count ? ToInt(c.vm, c.args[0], "Array") : 0;
    if (n < 0) {
        n = 0;
    }
    return Value::Object(T_ARRAY, NewArray(c.vm, static_cast<size_t>(n)));
}

// --- Map

MapObj* MapSelf(CallArgs& c)
{
    return c.self.MapPtr();
}

Value MapSize(CallArgs& c)
{
    return Value::Int(static_cast<int32_t>(MapSelf(c)->live));
}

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

Value MapConstruct(CallArgs& c)
{
    if (c.count != 0) {
        Raise(c.vm, c.vm.argumentErrorClass, MSG_ARG_COUNT, "Map", "0", std::to_string(c.count));
    }
    return Value::Object(T_MAP, NewMap(c.vm));
}


// --- Arguments

Value ArgsLength(CallArgs& c)
{
    return Value::Int(static_cast<int32_t>(c.self.Argv()->pos.size()));
}

// --- Fiber

Value FiberIsAlive(CallArgs& c)
{
    return Value::Bool(c.self.Fib()->state != FS_DEAD);
}

Value FiberReset(CallArgs& c)
{
    ResetFiber(c.vm, c.self.Fib(), false);
    return c.self;
}

Value FiberHalt(CallArgs& c)
{
    ResetFiber(c.vm, c.self.Fib(), true);
    return c.self;
}

// --- Exception: instance variables message, file, line

// Exception's message and line, wherever the receiver's class placed them.
Value ExcInitialize(CallArgs& c)
{
    Value message = c.count > 0 ? c.args[0] : Str(c.vm, "");
    ExceptionFields(c.vm, c.self)[0] = message;
    return Value::Undefined();
}

Value ExcMessage(CallArgs& c)
{
    return ExceptionFields(c.vm, c.self)[0];
}

Value ExcLine(CallArgs& c)
{
    const Value& v = ExceptionFields(c.vm, c.self)[2];
    return v.tag == T_INT ? v : Value::Int(0);
}

Value ExcToS(CallArgs& c)
{
    Value message = ExceptionFields(c.vm, c.self)[0];
    std::string text = ToStr(c.vm, message);
    std::string name = TypeName(c.vm, c.self);
    ChargeText(c.vm, name.size() + 2 + text.size(), name.size() + 2 + text.size());
    return Str(c.vm, name + ": " + text);
}

// --- math

float Arg(CallArgs& c, int i)
{
    return ToFloat(c.vm, c.args[i], "math");
}

Value MathSin(CallArgs& c) { return Value::Float(std::sin(Arg(c, 0))); }
Value MathCos(CallArgs& c) { return Value::Float(std::cos(Arg(c, 0))); }
Value MathTan(CallArgs& c) { return Value::Float(std::tan(Arg(c, 0))); }
Value MathAsin(CallArgs& c) { return Value::Float(std::asin(Arg(c, 0))); }
Value MathAcos(CallArgs& c) { return Value::Float(std::acos(Arg(c, 0))); }
Value MathAtan(CallArgs& c) { return Value::Float(std::atan(Arg(c, 0))); }
Value MathAtan2(CallArgs& c) { return Value::Float(std::atan2(Arg(c, 0), Arg(c, 1))); }
Value MathSqrt(CallArgs& c) { return Value::Float(std::sqrt(Arg(c, 0))); }
Value MathPow(CallArgs& c) { return Value::Float(std::pow(Arg(c, 0), Arg(c, 1))); }
Value MathExp(CallArgs& c) { return Value::Float(std::exp(Arg(c, 0))); }
Value MathLog(CallArgs& c) { return Value::Float(std::log(Arg(c, 0))); }
Value MathFloor(CallArgs& c) { return Value::Float(std::floor(Arg(c, 0))); }
Value MathCeil(CallArgs& c) { return Value::Float(std::ceil(Arg(c, 0))); }

Value MathAbs(CallArgs& c)
{
    const Value& v = c.args[0];
    if (v.tag == T_INT) {
        return Value::Int(v.i < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v.i)) : v.i);
    }
    return Value::Float(std::fabs(Arg(c, 0)));
}

bool NumLess(VM& vm, const Value& a, const Value& b)
{
    if (!a.IsNumber() || !b.IsNumber()) {
        Raise(vm, vm.typeErrorClass, MSG_BAD_OPERANDS, "math", TypeName(vm, a), TypeName(vm, b));
    }
    double x = a.tag == T_INT ? a.i : static_cast<double>(a.f);
    double y = b.tag == T_INT ? b.i : static_cast<double>(b.f);
    return x < y;
}

Value MathMin(CallArgs& c)
{
    return NumLess(c.vm, c.args[1], c.args[0]) ? c.args[1] : c.args[0];
}

Value MathMax(CallArgs& c)
{
    return NumLess(c.vm, c.args[0], c.args[1]) ? c.args[1] : c.args[0];
}

} // namespace

int32_t FloatToInt(float f)
{
    if (std::isnan(f)) {
        return 0;
    }
    if (f >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (f <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(f);
}

int32_t ToInt(VM& vm, const Value& v, const char* what)
{
    switch (v.tag) {
    case T_INT: return v.i;
    case T_FLOAT: return FloatToInt(v.f);
    case T_NULL: return 0;
    default:
        Raise(vm, vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(vm, v), std::string("Int (") + what + ")");
    }
}

float ToFloat(VM& vm, const Value& v, const char* what)
{
    switch (v.tag) {
    case T_INT: return static_cast<float>(v.i);
    case T_FLOAT: return v.f;
    case T_NULL: return 0.0f;
    default:
        Raise(vm, vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(vm, v), std::string("Float (") + what + ")");
    }
}

std::string ToStr(VM& vm, const Value& v)
{
    return ToStrDepth(vm, v, 0);
}

bool ValueEquals(VM& vm, const Value& a, const Value& b)
{
    return EqualsDepth(vm, a, b, 0);
}

// What is written is charged before the stream takes it.
void Write(VM& vm, const std::string& bytes)
{
    ChargeWork(vm, bytes.size() * kUnitsPerTextByte);
    if (vm.setting.stdStreamLib && !bytes.empty()) {
        vm.setting.stdStreamLib->Write(bytes.data(), bytes.size());
    }
}

std::vector<std::string> BuiltinNames(VM& vm)
{
    std::vector<std::string> out;
    const MemberTable& lib = vm.lib->members;
    for (size_t i = 0; i < lib.names.size(); ++i) {
        const Value& v = lib.values[i];
        std::string name(lib.names[i]->data, lib.names[i]->length);
        const MemberTable* members = nullptr;
        if (v.tag == T_NATIVE) {
            out.push_back(name);
        } else if (v.tag == T_CLASS) {
            members = &v.Cls()->members;
            if (v.Cls()->construct) {
                out.push_back(name + "()");
            }
        } else if (v.tag == T_MODULE) {
            members = &v.Mod()->members;
        }
        for (size_t k = 0; members && k < members->names.size(); ++k) {
            if (members->values[k].tag == T_NATIVE) {
                out.push_back(name + "::" + std::string(members->names[k]->data, members->names[k]->length));
            }
        }
    }
    return out;
}

void DefMethod(VM& vm, ClassObj* cls, const char* name, NativeFn fn, int minArgs, int maxArgs)
{
    NativeObj* n = NewNative(vm, name, fn, minArgs, maxArgs);
    n->owner = cls;
    cls->members.Add(n->name, Value::Object(T_NATIVE, n));
}

void InstallBuiltins(VM& vm)
{
    vm.sInitialize = S(vm, "initialize");
    vm.sToS = S(vm, "to_s");
    vm.sIvarInit = S(vm, " ivarinit");
    vm.sEach = S(vm, "each");
    vm.sBlockFirst = S(vm, "block_first");
    vm.sBlockNext = S(vm, "block_next");
    vm.sBlockBreak = S(vm, "block_break");
    for (StringObj* s : { vm.sInitialize, vm.sToS, vm.sIvarInit, vm.sEach, vm.sBlockFirst, vm.sBlockNext, vm.sBlockBreak }) {
        vm.names.push_back(s);
    }
    static const char* const kOpNames[OPM_COUNT] = {
        "op_add", "op_sub", "op_mul", "op_div", "op_mod", "op_cat", "op_and", "op_or", "op_xor", "op_shl", "op_shr", "op_ushr",
        "op_add_assign", "op_sub_assign", "op_mul_assign", "op_div_assign", "op_mod_assign", "op_cat_assign",
        "op_and_assign", "op_or_assign", "op_xor_assign", "op_shl_assign", "op_shr_assign", "op_ushr_assign",
        "op_neg", "op_pos", "op_com", "op_eq", "op_lt", "op_at", "op_set_at", "op_call", "op_inc", "op_dec", "op_in",
        "op_range", "op_to_array", "op_to_map",
    };
    for (int m = 0; m < OPM_COUNT; ++m) {
        vm.opNames[m] = S(vm, kOpNames[m]);
        vm.names.push_back(vm.opNames[m]);
    }
    vm.lib = NewModule(vm, S(vm, "lib"));

    ClassObj* any = MakeBuiltinClass(vm, "Any", nullptr);
    vm.anyClass = any;
    Def(vm, any, "to_s", AnyToS, 0, 0);
    Def(vm, any, "p", AnyP, 0, 0);
    Def(vm, any, "class", AnyClass, 0, 0);

    vm.classOf[T_NULL] = MakeBuiltinClass(vm, "Null", any);
    vm.classOf[T_UNDEFINED] = MakeBuiltinClass(vm, "Undefined", any);
    ClassObj* boolClass = MakeBuiltinClass(vm, "Bool", any);
    vm.classOf[T_TRUE] = boolClass;
    vm.classOf[T_FALSE] = boolClass;

    ClassObj* intClass = MakeBuiltinClass(vm, "Int", any);
    vm.classOf[T_INT] = intClass;
    Def(vm, intClass, "to_i", NumToI, 0, 0);
    Def(vm, intClass, "to_f", NumToF, 0, 0);
    Def(vm, intClass, "times", IntTimes, 0, 0);
    Def(vm, intClass, "abs", NumAbs, 0, 0);

    ClassObj* floatClass = MakeBuiltinClass(vm, "Float", any);
    vm.classOf[T_FLOAT] = floatClass;
    Def(vm, floatClass, "to_i", NumToI, 0, 0);
    Def(vm, floatClass, "to_f", NumToF, 0, 0);
    Def(vm, floatClass, "abs", NumAbs, 0, 0);

    ClassObj* stringClass = MakeBuiltinClass(vm, "String", any);
    vm.classOf[T_STRING] = stringClass;
    Def(vm, stringClass, "length", StrLength, 0, 0);
    Def(vm, stringClass, "size", StrSize, 0, 0);
    Def(vm, stringClass, "to_i", StrToI, 0, 0);
    Def(vm, stringClass, "to_f", StrToF, 0, 0);
    Def(vm, stringClass, "is_empty", StrIsEmpty, 0, 0);
    Def(vm, stringClass, "split", StrSplit, 1, 1);
    Def(vm, stringClass, "sub", StrSub, 2, 2);
    Def(vm, stringClass, "gsub", StrGsub, 2, 2);

    ClassObj* arrayClass = MakeBuiltinClass(vm, "Array", any);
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
    Def(vm, arrayClass, "erase", ArrErase, 1, 2);
    Def(vm, arrayClass, "clear", ArrClear, 0, 0);
    Def(vm, arrayClass, "resize", ArrResize, 1, 1);
    Def(vm, arrayClass, "is_empty", ArrIsEmpty, 0, 0);
    Def(vm, arrayClass, "clone", ArrClone, 0, 0);
    Def(vm, arrayClass, "each", ArrEach, 0, 0);
    Def(vm, arrayClass, "reverse", ArrReverse, 0, 0);
    Def(vm, arrayClass, "slice", ArrSlice, 1, 2);

    ClassObj* mapClass = MakeBuiltinClass(vm, "Map", any);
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

    vm.classOf[T_ITER] = MakeBuiltinClass(vm, "Iterator", any);
    // A class with block_first derives from this to have map, select and the rest.
    vm.iterableClass = MakeBuiltinClass(vm, "Iterable", any, CK_SCRIPT);
    vm.classOf[T_RANGE] = MakeBuiltinClass(vm, "Range", any);
    vm.classOf[T_ARGS] = MakeBuiltinClass(vm, "Arguments", any);
    Def(vm, vm.classOf[T_ARGS], "length", ArgsLength, 0, 0);
    Def(vm, vm.classOf[T_ARGS], "size", ArgsLength, 0, 0);

    ClassObj* fiberClass = MakeBuiltinClass(vm, "Fiber", any);
    vm.classOf[T_FIBER] = fiberClass;
    Def(vm, fiberClass, "is_alive", FiberIsAlive, 0, 0);
    Def(vm, fiberClass, "reset", FiberReset, 0, 0);
    Def(vm, fiberClass, "halt", FiberHalt, 0, 0);

    vm.classOf[T_VALUES] = MakeBuiltinClass(vm, "Values", any);
    vm.classOf[T_CLASS] = MakeBuiltinClass(vm, "Class", any);
    vm.classOf[T_MODULE] = MakeBuiltinClass(vm, "Module", any);
    vm.classOf[T_NATIVE] = MakeBuiltinClass(vm, "NativeFun", any);
    vm.funClass = MakeBuiltinClass(vm, "Fun", any);
    vm.methodClass = MakeBuiltinClass(vm, "Method", vm.funClass);
    vm.lambdaClass = MakeBuiltinClass(vm, "Lambda", vm.funClass);
    vm.classOf[T_CLOSURE] = vm.funClass;

    // Exceptions are plain instances, so that scripts can derive their own.
    ClassObj* exc = MakeBuiltinClass(vm, "Exception", nullptr, CK_SCRIPT);
    exc->ivarCount = 3;
    exc->ivarTemplate.assign(3, Value::Null());
    LayOut(exc);
    Def(vm, exc, "initialize", ExcInitialize, 0, 1);
    Def(vm, exc, "message", ExcMessage, 0, 0);
    Def(vm, exc, "line", ExcLine, 0, 0);
    Def(vm, exc, "to_s", ExcToS, 0, 0);
    vm.exceptionClass = exc;
    vm.runtimeErrorClass = MakeBuiltinClass(vm, "RuntimeError", exc, CK_SCRIPT);
    vm.argumentErrorClass = MakeBuiltinClass(vm, "ArgumentError", vm.runtimeErrorClass, CK_SCRIPT);
    vm.typeErrorClass = MakeBuiltinClass(vm, "UnsupportedError", vm.runtimeErrorClass, CK_SCRIPT);
    vm.assertionClass = MakeBuiltinClass(vm, "AssertionFailed", vm.runtimeErrorClass, CK_SCRIPT);
    vm.classOf[T_BOUND] = any;
    vm.classOf[T_INSTANCE] = any;

    DefFn(vm, vm.lib, "print", FnPrint, 0, -1);
    DefFn(vm, vm.lib, "println", FnPrintln, 0, -1);
    DefFn(vm, vm.lib, "printf", FnPrintf, 1, -1);

    ModuleObj* math = NewModule(vm, S(vm, "math"));
    vm.lib->members.Add(math->name, Value::Object(T_MODULE, math));
    DefFn(vm, math, "sin", MathSin, 1, 1);
    DefFn(vm, math, "cos", MathCos, 1, 1);
    DefFn(vm, math, "tan", MathTan, 1, 1);
    DefFn(vm, math, "asin", MathAsin, 1, 1);
    DefFn(vm, math, "acos", MathAcos, 1, 1);
    DefFn(vm, math, "atan", MathAtan, 1, 1);
    DefFn(vm, math, "atan2", MathAtan2, 2, 2);
    DefFn(vm, math, "sqrt", MathSqrt, 1, 1);
    DefFn(vm, math, "pow", MathPow, 2, 2);
    DefFn(vm, math, "exp", MathExp, 1, 1);
    DefFn(vm, math, "log", MathLog, 1, 1);
    DefFn(vm, math, "floor", MathFloor, 1, 1);
    DefFn(vm, math, "ceil", MathCeil, 1, 1);
    DefFn(vm, math, "abs", MathAbs, 1, 1);
    DefFn(vm, math, "min", MathMin, 2, 2);
    DefFn(vm, math, "max", MathMax, 2, 2);
    math->members.Add(S(vm, "PI"), Value::Float(3.14159265f));
    math->members.Add(S(vm, "E"), Value::Float(2.71828183f));
    InstallIterables(vm);
    ++vm.epoch;
}

} // namespace xtal

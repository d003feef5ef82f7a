// Builtin classes and functions: conversions, printing, Int, Float, String, Array,
// Map, Exception, math. There is no random generator and no clock: scripts draw
// random numbers through the game's records only, so that replays repeat.
#include "xvm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xtal {

namespace {

const int kMaxPrintDepth = 32;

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
    NativeObj* n = NewNative(vm, name, fn, minArgs, maxArgs);
    n->owner = cls;
    cls->members.Add(n->name, Value::Object(T_NATIVE, n));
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

// An element's to_s may change the list or drop it: the list stays rooted and is read by position.
std::string Joined(VM& vm, Value list, const char* open, const char* close, int depth)
{
    TempRoot root(vm, list);
    std::string s = open;
    for (size_t i = 0; i < (list.tag == T_ARRAY ? list.Arr()->items.size() : list.Vals()->count); ++i) {
        if (i) {
            s += ", ";
        }
        Value item = list.tag == T_ARRAY ? list.Arr()->items[i] : list.Vals()->items[i];
        s += ToStrDepth(vm, item, depth + 1);
        ChargeMemory(vm, s.size());   // a text many times the heap's size stays within its limit
    }
    return s + close;
}

// v by value: a reference into a container could move while an element's to_s runs.
std::string ToStrDepth(VM& vm, Value v, int depth)
{
    if (depth > kMaxPrintDepth) {
        return "...";
    }
    switch (v.tag) {
    case T_NULL: return "null";
    case T_UNDEFINED: return "undefined";
    case T_TRUE: return "true";
    case T_FALSE: return "false";
    case T_INT: return std::to_string(v.i);
    case T_FLOAT: return FormatFloat(v.f);
    case T_STRING: return std::string(v.Str()->data, v.Str()->length);
    case T_ARRAY:
        return Joined(vm, v, "[", "]", depth);
    case T_VALUES:
        return Joined(vm, v, "(", ")", depth);
    case T_MAP: {
        TempRoot root(vm, v);
        std::string s = "[";
        bool first = true;
        for (size_t i = 0; i < v.MapPtr()->entries.size(); ++i) {
            MapEntry e = v.MapPtr()->entries[i];
            if (e.key.tag == T_EMPTY) {
                continue;
            }
            if (!first) {
                s += ", ";
            }
            first = false;
            // Either conversion may empty the map and collect: the pair stays rooted, the key goes first.
            TempRoot key(vm, e.key);
            TempRoot value(vm, e.value);
            s += ToStrDepth(vm, e.key, depth + 1);
            s += ": ";
            s += ToStrDepth(vm, e.value, depth + 1);
            ChargeMemory(vm, s.size());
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
        return KeyEquals(a, b);
    }
    if (a.tag == T_ARRAY || a.tag == T_VALUES) {
        if (a.o == b.o) {
            return true;
        }
        if (depth > kMaxPrintDepth) {
            return false;
        }
        const Value* x = a.tag == T_ARRAY ? a.Arr()->items.data() : a.Vals()->items;
        const Value* y = b.tag == T_ARRAY ? b.Arr()->items.data() : b.Vals()->items;
        size_t nx = a.tag == T_ARRAY ? a.Arr()->items.size() : a.Vals()->count;
        size_t ny = b.tag == T_ARRAY ? b.Arr()->items.size() : b.Vals()->count;
        if (nx != ny) {
            return false;
        }
        for (size_t i = 0; i < nx; ++i) {
            if (!EqualsDepth(vm, x[i], y[i], depth + 1)) {
                return false;
            }
        }
        return true;
    }
    return a.IsObject() ? a.o == b.o : true;
}

// printf: each conversion is checked and formatted on its own, so no script text
// ever reaches the C library as a format.
std::string Printf(VM& vm, const Value& fmtValue, const Value* args, int count)
{
    if (fmtValue.tag != T_STRING) {
        Raise(vm, vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(vm, fmtValue), "String");
    }
    std::string fmt(fmtValue.Str()->data, fmtValue.Str()->length);
    std::string out;
    int next = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::string piece = "%";
        while (j < fmt.size() && std::strchr("-+ #0", fmt[j])) {
            piece += fmt[j++];
        }
        int digits = 0;
        while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && digits < 3) {
            piece += fmt[j++];
            ++digits;
        }
        if (j < fmt.size() && fmt[j] == '.') {
            piece += fmt[j++];
            digits = 0;
            while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && digits < 3) {
                piece += fmt[j++];
                ++digits;
            }
        }
        if (j >= fmt.size() || !std::strchr("dixXofeEgGsc", fmt[j])) {
            Raise(vm, vm.argumentErrorClass, MSG_BAD_FORMAT, fmt.substr(i, j - i + 1));
        }
        char kind = fmt[j];
        if (next >= count) {
            Raise(vm, vm.argumentErrorClass, MSG_BAD_FORMAT, fmt.substr(i, j - i + 1));
        }
        const Value& a = args[next++];
        char buf[512];
        switch (kind) {
        case 'd': case 'i': case 'x': case 'X': case 'o': case 'c':
            piece += kind;
            std::snprintf(buf, sizeof(buf), piece.c_str(), ToInt(vm, a, "printf"));
            out += buf;
            break;
        case 'f': case 'e': case 'E': case 'g': case 'G':
            piece += kind;
            std::snprintf(buf, sizeof(buf), piece.c_str(), static_cast<double>(ToFloat(vm, a, "printf")));
            out += buf;
            break;
        default: {
            piece += 's';
            std::string s = ToStr(vm, a);
            if (piece == "%s") {
                out += s;
            } else {
                std::snprintf(buf, sizeof(buf), piece.c_str(), s.c_str());
                out += buf;
            }
            break;
        }
        }
        i = j;
    }
    return out;
}

// --- global functions

Value FnPrint(CallArgs& c)
{
    std::string s;
    for (int i = 0; i < c.count; ++i) {
        s += ToStr(c.vm, c.args[i]);
    }
    Write(c.vm, s);
    return Value::Undefined();
}

Value FnPrintln(CallArgs& c)
{
    std::string s;
    for (int i = 0; i < c.count; ++i) {
        s += ToStr(c.vm, c.args[i]);
    }
    s += '\n';
    Write(c.vm, s);
    return Value::Undefined();
}

Value FnPrintf(CallArgs& c)
{
    Write(c.vm, Printf(c.vm, c.args[0], c.args + 1, c.count - 1));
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
    it->end = c.self.i;
    it->step = 1;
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

Value StrToI(CallArgs& c)
{
    return Value::Int(static_cast<int32_t>(std::strtol(Self(c)->data, nullptr, 10)));
}

Value StrToF(CallArgs& c)
{
    return Value::Float(std::strtof(Self(c)->data, nullptr));
}

Value StrIsEmpty(CallArgs& c)
{
    return Value::Bool(Self(c)->length == 0);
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

Value ArrPushFront(CallArgs& c)
{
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

Value ArrJoin(CallArgs& c)
{
    std::string sep;
    if (c.count > 0) {
        if (c.args[0].tag != T_STRING) {
            Raise(c.vm, c.vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(c.vm, c.args[0]), "String");
        }
        sep.assign(c.args[0].Str()->data, c.args[0].Str()->length);
    }
    std::string s;
    ArrayObj* a = Arr(c);
    // Read by position: an element's to_s may change the array.
    for (size_t i = 0; i < a->items.size(); ++i) {
        if (i) {
            s += sep;
        }
        Value item = a->items[i];
        s += ToStr(c.vm, item);
        ChargeMemory(c.vm, s.size());
    }
    return Str(c.vm, s);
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

Value IterEach(CallArgs& c)
{
    return c.self;
}

// --- Exception: instance variables message, file, line

Value ExcInitialize(CallArgs& c)
{
    InstanceObj* in = c.self.Inst();
    in->Ivar(0) = c.count > 0 ? c.args[0] : Str(c.vm, "");
    return Value::Undefined();
}

Value ExcMessage(CallArgs& c)
{
    return c.self.Inst()->Ivar(0);
}

Value ExcLine(CallArgs& c)
{
    const Value& v = c.self.Inst()->Ivar(2);
    return v.tag == T_INT ? v : Value::Int(0);
}

Value ExcToS(CallArgs& c)
{
    return Str(c.vm, std::string(TypeName(c.vm, c.self)) + ": " + ToStr(c.vm, c.self.Inst()->Ivar(0)));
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

void Write(VM& vm, const std::string& bytes)
{
    if (vm.setting.stdStreamLib && !bytes.empty()) {
        vm.setting.stdStreamLib->Write(bytes.data(), bytes.size());
    }
}

void InstallBuiltins(VM& vm)
{
    vm.sInitialize = S(vm, "initialize");
    vm.sToS = S(vm, "to_s");
    vm.sIvarInit = S(vm, " ivarinit");
    for (StringObj* s : { vm.sInitialize, vm.sToS, vm.sIvarInit }) {
        vm.names.push_back(s);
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
    Def(vm, arrayClass, "join", ArrJoin, 0, 1);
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

    ClassObj* iterClass = MakeBuiltinClass(vm, "Iterator", any);
    vm.classOf[T_ITER] = iterClass;
    Def(vm, iterClass, "each", IterEach, 0, 0);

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
    Def(vm, exc, "initialize", ExcInitialize, 0, 1);
    Def(vm, exc, "message", ExcMessage, 0, 0);
    Def(vm, exc, "line", ExcLine, 0, 0);
    Def(vm, exc, "to_s", ExcToS, 0, 0);
    vm.exceptionClass = exc;
    vm.runtimeErrorClass = MakeBuiltinClass(vm, "RuntimeError", exc, CK_SCRIPT);
    vm.argumentErrorClass = MakeBuiltinClass(vm, "ArgumentError", vm.runtimeErrorClass, CK_SCRIPT);
    vm.typeErrorClass = MakeBuiltinClass(vm, "UnsupportedError", vm.runtimeErrorClass, CK_SCRIPT);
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
    ++vm.epoch;
}

} // namespace xtal

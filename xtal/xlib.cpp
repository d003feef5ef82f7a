// The base library: conversions, printing, Any, Int, Float, Arguments, Fiber and math,
// and the installation of every builtin. There is no random generator and no clock:
// scripts draw random numbers through the game's records only, so that replays repeat.
#include "xlib.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace xtal {

// ======================================================================================
// Conversions and comparison of nested values
// ======================================================================================

namespace {

// Nesting deeper than this prints as "...": the top value is depth 0, so an array that holds
// itself prints 33 opening brackets and then "..." instead of recursing without end.
const int kMaxPrintDepth = 32;
// Past this depth, comparing nested arrays or values raises MSG_NESTED_TOO_DEEP instead of
// recursing further.
const int kMaxCompareDepth = 200;

std::string FormatFloat(float f)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%g", static_cast<double>(f));
    return buf;
}

// Declared ahead because Joined and ToStrDepth call each other.
std::string ToStrDepth(VM& vm, Value v, int depth);

// An element's to_s may change the list or drop it: the list is pinned and read by position.
std::string Joined(VM& vm, Value list, const char* open, const char* close, int depth)
{
    std::string s = open;
    // The bound is read again on every pass, so a list that an element's to_s shortened ends the
    // loop instead of being read past its end.
    for (size_t i = 0; i < (list.tag == T_ARRAY ? list.Arr()->items.size() : list.Vals()->count); ++i) {
        PinScope pass(vm);
        if (i) {
            s += ", ";
        }
        // The element is copied into a local before its conversion, so growing or freeing the item
        // storage during to_s cannot leave it dangling.
        Value item = list.tag == T_ARRAY ? list.Arr()->items[i] : list.Vals()->items[i];
        // ChargeText gets the bytes this element added: with s at 10 bytes, adding ", " and "abc"
        // charges 5 against a total of 15.
        size_t before = s.size();
        s += ToStrDepth(vm, item, depth + 1);
        // a text many times the heap's size stays within its limit
        ChargeText(vm, s.size(), s.size() - before);
        // Charged apart from the text, so elements that print as empty text still cost work.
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
        // The top-level call is not charged here; only parts reached through a container are.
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
        // A string's cost is proportional to its byte length. The copy uses the length rather than
        // stopping at a terminator, so zero bytes inside it are kept.
        ChargeWork(vm, v.Str()->length * kUnitsPerTextByte);
        return std::string(v.Str()->data, v.Str()->length);
    case T_ARRAY:
        return Joined(vm, v, "[", "]", depth);
    case T_VALUES:
        return Joined(vm, v, "(", ")", depth);
    case T_ARGS: {
        // Positional arguments come first, then named ones as "name: value", for example "(1, 2,
        // x: 3)".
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
            // names[i] is read as the name of named[i], so the two tables are indexed together.
            StringObj* n = v.Argv()->names[i];
            size_t before = s.size();
            // The separator is skipped only for the very first item: the first named argument gets
            // ", " when any positional one came before it.
            s += (i || !v.Argv()->pos.empty() ? ", " : "") + std::string(n->data, n->length) + ": " +
                ToStrDepth(vm, v.Argv()->named[i], depth + 1);
            ChargeText(vm, s.size(), s.size() - before);
            ChargeWork(vm, kUnitsPerElement);
        }
        return s + ")";
    }
    case T_RANGE: {
        const RangeObj* r = v.Rng();
        // The mask keeps the index in 0..3, so a kind of 1 with ends 1 and 5 prints "1..<5", and
        // no kind can read past the four spellings.
        static const char* const kSpelling[] = { "..", "..<", "<..", "<..<" };
        return ToStrDepth(vm, r->lo, depth + 1) + kSpelling[r->kind & 3] + ToStrDepth(vm, r->hi, depth + 1);
    }
    case T_MAP: {
        std::string s = "[";
        bool first = true;
        for (size_t i = 0; i < v.MapPtr()->entries.size(); ++i) {
            PinScope pass(vm);
            // The entry is copied so a rehash or erase caused by a key's to_s cannot move it out
            // from under this loop.
            MapEntry e = v.MapPtr()->entries[i];
            // Erased slots stay in entries with an empty key. They print nothing and do not count
            // toward the first-entry test.
            if (e.key.tag == T_EMPTY) {
                ChargeWork(vm, kUnitsPerProbe);   // an erased entry stepped over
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
        // A map with no live entries prints "[:]", which keeps it apart from the empty array "[]".
        return s + (first ? ":]" : "]");
    }
    case T_CLASS:
        return v.Cls()->name ? v.Cls()->name->data : "(class)";
    case T_MODULE:
        return std::string("<module ") + (v.Mod()->name ? v.Mod()->name->data : "") + ">";
    case T_CLOSURE:
        // A closure prints as its class name and its prototype's name inside angle brackets.
        return std::string("<") + ClassOf(vm, v)->name->data + " " + v.Clo()->proto->name->data + ">";
    case T_NATIVE:
        return std::string("<native ") + (v.Nat()->name ? v.Nat()->name->data : "") + ">";
    case T_INSTANCE:
    case T_BOUND: {
        // A script-defined to_s is sent to the object. A string it returns is used as is; anything
        // else is converted again one level deeper, so a to_s that returns its own object stops at
        // the depth limit.
        Value* m = LookupSendMember(vm, v, vm.sToS);
        if (m && m->tag != T_NATIVE) {
            Value r = Send(vm, v, vm.sToS, nullptr, 0);
            if (r.tag == T_STRING) {
                return std::string(r.Str()->data, r.Str()->length);
            }
            return ToStrDepth(vm, r, depth + 1);
        }
        // The to_s that Any itself supplies is skipped: it converts self with ToStrDepth at depth
        // 0, which would come back here without end. A native to_s that returns a non-string also
        // falls through to "<TypeName>".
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
        // A double holds every int32 and every float exactly, so Int 3 equals Float 3.0, but Int
        // 16777217 does not equal 16777216.0f.
        double x = a.tag == T_INT ? static_cast<double>(a.i) : static_cast<double>(a.f);
        double y = b.tag == T_INT ? static_cast<double>(b.i) : static_cast<double>(b.f);
        return x == y;
    }
    // Past this point both values share a tag, so the array branch below never compares an array
    // with a values list.
    if (a.tag != b.tag) {
        return false;
    }
    if (a.tag == T_STRING) {
        return KeyEquals(vm, a, b);
    }
    if (a.tag == T_ARRAY || a.tag == T_VALUES) {
        // The same object is equal without walking it, which also makes an array that holds itself
        // equal to itself at once.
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
        // Lengths are compared before any element, so [1, 2] against [1, 2, 3] is false with no
        // element visited.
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
    // Other objects are equal only when they are the same object. Non-object values with the same
    // tag, such as two nulls or two trues, are equal.
    return a.IsObject() ? a.o == b.o : true;
}

// ======================================================================================
// Printing
// ======================================================================================

// The arguments' texts one after another, each charged before it is appended.
std::string Printed(CallArgs& c)
{
    // The texts are joined with no separator: print(1, "a", [2]) writes "1a[2]".
    std::string s;
    for (int i = 0; i < c.count; ++i) {
        PinScope pass(c.vm);
        std::string piece = ToStr(c.vm, c.args[i]);
        ChargeText(c.vm, s.size() + piece.size(), piece.size());
        // The first piece is swapped in rather than copied.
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
    // With no arguments, println writes only the newline.
    Write(c.vm, Printed(c) + '\n');
    return Value::Undefined();
}

Value FnPrintf(CallArgs& c)
{
    // args[0] is the format and the rest are its arguments. The minimum of one argument registered
    // below guarantees args[0] exists.
    Write(c.vm, Format(c.vm, c.args[0], c.args + 1, c.count - 1, nullptr, nullptr, 0));
    return Value::Undefined();
}

// ======================================================================================
// Any
// ======================================================================================

Value AnyToS(CallArgs& c)
{
    // Conversion starts at depth 0, so nesting under the receiver is limited and charged as it is
    // for ToStr.
    return Str(c.vm, ToStrDepth(c.vm, c.self, 0));
}

Value AnyP(CallArgs& c)
{
    Write(c.vm, ToStr(c.vm, c.self) + "\n");
    // The receiver is returned after the line is written, so p can sit inside an expression.
    return c.self;
}

Value AnyClass(CallArgs& c)
{
    return Value::Object(T_CLASS, ClassOf(c.vm, c.self));
}

// ======================================================================================
// Int and Float
// ======================================================================================

Value NumToI(CallArgs& c)
{
    // Registered on both Int and Float; "to_i" names the conversion in the error text.
    return Value::Int(ToInt(c.vm, c.self, "to_i"));
}

Value NumToF(CallArgs& c)
{
    return Value::Float(ToFloat(c.vm, c.self, "to_f"));
}

Value IntTimes(CallArgs& c)
{
    // 3.times yields an iterator with pos 0, end 2 and step 1. A count of zero or less gets end 0
    // and step 0.
    IterObj* it = NewIter(c.vm, IK_RANGE, Value::Null());
    it->pos = 0;
    it->end = c.self.i > 0 ? c.self.i - 1 : 0;
    it->step = c.self.i > 0 ? 1 : 0;
    return Value::Object(T_ITER, it);
}

Value NumAbs(CallArgs& c)
{
    if (c.self.tag == T_INT) {
        // Negation goes through uint32 so no signed overflow happens: -5 gives 5, while INT32_MIN
        // wraps back to INT32_MIN.
        return Value::Int(c.self.i < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(c.self.i)) : c.self.i);
    }
    // Only Int and Float register abs, so a self that is not an Int is a Float.
    return Value::Float(std::fabs(c.self.f));
}

// ======================================================================================
// Arguments
// ======================================================================================

Value ArgsLength(CallArgs& c)
{
    // Counts positional arguments only; named ones are not included.
    return Value::Int(static_cast<int32_t>(c.self.Argv()->pos.size()));
}

// ======================================================================================
// Fiber
// ======================================================================================

Value FiberIsAlive(CallArgs& c)
{
    return Value::Bool(c.self.Fib()->state != FS_DEAD);
}

Value FiberReset(CallArgs& c)
{
    // Reset and halt make the same call and differ only in its last flag. Both return the fiber.
    ResetFiber(c.vm, c.self.Fib(), false);
    return c.self;
}

Value FiberHalt(CallArgs& c)
{
    ResetFiber(c.vm, c.self.Fib(), true);
    return c.self;
}

// ======================================================================================
// math
// ======================================================================================

float Arg(CallArgs& c, int i)
{
    // Each math argument goes through ToFloat: null reads as 0.0, and any non-number raises with
    // "math" in the message.
    return ToFloat(c.vm, c.args[i], "math");
}

// The argument is a float, so the float overloads of the cmath functions are used, and each result
// is a Float.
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
// floor and ceil still return Float: floor(2.7) gives 2.0, not Int 2.
Value MathFloor(CallArgs& c) { return Value::Float(std::floor(Arg(c, 0))); }
Value MathCeil(CallArgs& c) { return Value::Float(std::ceil(Arg(c, 0))); }

Value MathAbs(CallArgs& c)
{
    const Value& v = c.args[0];
    // An Int keeps its type. Any other value goes through Arg, so abs(null) gives 0.0 and a string
    // raises.
    if (v.tag == T_INT) {
        return Value::Int(v.i < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v.i)) : v.i);
    }
    return Value::Float(std::fabs(Arg(c, 0)));
}

bool NumLess(VM& vm, const Value& a, const Value& b)
{
    // Both operands must be Int or Float; null is not accepted here, unlike in Arg.
    if (!a.IsNumber() || !b.IsNumber()) {
        Raise(vm, vm.typeErrorClass, MSG_BAD_OPERANDS, "math", TypeName(vm, a), TypeName(vm, b));
    }
    double x = a.tag == T_INT ? a.i : static_cast<double>(a.f);
    double y = b.tag == T_INT ? b.i : static_cast<double>(b.f);
    return x < y;
}

Value MathMin(CallArgs& c)
{
    // args[1] is returned only when it is strictly smaller, so on a tie the first argument wins
    // and keeps its type: min(1, 1.0) gives Int 1.
    return NumLess(c.vm, c.args[1], c.args[0]) ? c.args[1] : c.args[0];
}

Value MathMax(CallArgs& c)
{
    // Ties return args[0] as well: max(2, 2.0) gives Int 2.
    return NumLess(c.vm, c.args[0], c.args[1]) ? c.args[1] : c.args[0];
}

} // namespace

// ======================================================================================
// What the runtime's other files call
// ======================================================================================

int32_t FloatToInt(float f)
{
    // Casting a NaN or out-of-range float to int is undefined, so those cases are settled first.
    // NaN gives 0, 3e9 gives INT32_MAX, and -3e9 gives INT32_MIN.
    if (std::isnan(f)) {
        return 0;
    }
    if (f >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (f <= -2147483648.0f) {
        return INT32_MIN;
    }
    // In range, the value truncates toward zero: 2.9 gives 2, -2.9 gives -2.
    return static_cast<int32_t>(f);
}

int32_t ToInt(VM& vm, const Value& v, const char* what)
{
    switch (v.tag) {
    case T_INT: return v.i;
    case T_FLOAT: return FloatToInt(v.f);
    case T_NULL: return 0;
    default:
        // Any tag but Int, Float and null raises, with what inside the target name, for example
        // "Int (to_i)".
        Raise(vm, vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(vm, v), std::string("Int (") + what + ")");
    }
}

float ToFloat(VM& vm, const Value& v, const char* what)
{
    switch (v.tag) {
    // Ints above 2^24 may round: 16777217 becomes 16777216.0.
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
    // The charge is taken even when no stream is set or the text is empty. Without a stream the
    // bytes are discarded.
    ChargeWork(vm, bytes.size() * kUnitsPerTextByte);
    if (vm.setting.stdStreamLib && !bytes.empty()) {
        vm.setting.stdStreamLib->Write(bytes.data(), bytes.size());
    }
}

// ======================================================================================
// Installing the builtins
// ======================================================================================

std::vector<std::string> BuiltinNames(VM& vm)
{
    // Names come out in table order: lib natives by name, classes with a constructor as "Name()",
    // and the native members of each class or module as "Owner::member", for example "math::sin".
    // Non-native members such as math's PI are not listed.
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
    // The owner is what ToStrDepth checks to recognize Any's own to_s.
    n->owner = cls;
    cls->members.Add(n->name, Value::Object(T_NATIVE, n));
}

void InstallBuiltins(VM& vm)
{
    // The method names are interned before any class exists, because the lookups used by
    // ToStrDepth and the iteration code rely on these fields.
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
    // vm.opNames[m] takes the m-th spelling, so this list must follow the order of the OPM_
    // enumeration.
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
    // Set before the other classes, since each derives from it and ToStrDepth compares native
    // owners against it.
    vm.anyClass = any;
    Def(vm, any, "to_s", AnyToS, 0, 0);
    Def(vm, any, "p", AnyP, 0, 0);
    Def(vm, any, "class", AnyClass, 0, 0);

    vm.classOf[T_NULL] = MakeBuiltinClass(vm, "Null", any);
    vm.classOf[T_UNDEFINED] = MakeBuiltinClass(vm, "Undefined", any);
    // true and false share one class.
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

    InstallStringLib(vm, any);
    InstallArrayLib(vm, any);
    InstallMapLib(vm, any);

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

    InstallExceptionLib(vm);
    vm.classOf[T_BOUND] = any;
    vm.classOf[T_INSTANCE] = any;

    // A maximum of -1 is registered for the print functions, while printf alone requires at least
    // its format.
    DefFn(vm, vm.lib, "print", FnPrint, 0, -1);
    DefFn(vm, vm.lib, "println", FnPrintln, 0, -1);
    DefFn(vm, vm.lib, "printf", FnPrintf, 1, -1);

    ModuleObj* math = NewModule(vm, S(vm, "math"));
    // math is added to lib as a module, so BuiltinNames lists its natives as "math::name".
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
    // PI and E are stored as Float values rather than natives, so they print with six digits, such
    // as 3.14159.
    math->members.Add(S(vm, "PI"), Value::Float(3.14159265f));
    math->members.Add(S(vm, "E"), Value::Float(2.71828183f));
    InstallIterables(vm);
    ++vm.epoch;
}

} // namespace xtal

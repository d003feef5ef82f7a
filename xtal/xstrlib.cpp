// The String library: sizes, numerals, search, split and replacement, on character
// boundaries (a Shift-JIS trail byte never matches).
#include "xlib.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace xtal {

namespace {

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
        // Each piece is a step, as each replacement is: a piece's object costs far more
        // time than its allocation's charge, and "" makes one for every character.
        ChargeWork(c.vm, kUnitsPerStepOfLoop);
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

} // namespace

void InstallStringLib(VM& vm, ClassObj* any)
{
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
}

} // namespace xtal

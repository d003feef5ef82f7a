// Text formatting for printf and for a string called with values: each conversion is
// checked and formatted on its own, so no script text ever reaches the C library as a
// format.
#include "xvm.h"

#include <cstdio>
#include <cstring>

namespace xtal {

namespace {

// The longest piece of a format an error shows: an unclosed "%(" runs to the text's end.
const size_t kMaxShownDirective = 64;

[[noreturn]] void BadFormat(VM& vm, const char* text, size_t from, size_t to)
{
    size_t shown = to - from > kMaxShownDirective ? kMaxShownDirective : to - from;
    Raise(vm, vm.argumentErrorClass, MSG_BAD_FORMAT, std::string(text + from, shown) + (shown < to - from ? "..." : ""));
}

// The value a "%(key)" names: digits count positional values from 0, a name picks a named one
// (each name looked at charged).
const Value* Keyed(VM& vm, const char* key, size_t len, const Value* args, int count, StringObj* const* names,
    const Value* named, int nnamed)
{
    bool digits = len > 0 && len < 10;
    size_t index = 0;
    for (size_t i = 0; i < len && digits; ++i) {
        digits = key[i] >= '0' && key[i] <= '9';
        index = index * 10 + static_cast<size_t>(key[i] - '0');
    }
    if (digits) {
        return index < static_cast<size_t>(count) ? &args[index] : nullptr;
    }
    for (int i = 0; i < nnamed; ++i) {
        ChargeWork(vm, kUnitsPerElement + (names[i]->length == len ? len * kUnitsPerByte : 0));
        if (names[i]->length == len && std::memcmp(names[i]->data, key, len) == 0) {
            return &named[i];
        }
    }
    return nullptr;
}

// Where c is next in text[from, size), or size.
size_t FindByte(const char* text, size_t from, size_t size, char c)
{
    const void* found = std::memchr(text + from, c, size - from);
    return found ? static_cast<size_t>(static_cast<const char*>(found) - text) : size;
}

// The C library works out every digit a Float's conversion asks for, shown or not (%.999g
// of 1 computes 999 and prints one), each a pass of its own loop over a number as long as
// the Float's magnitude: each digit of the precision, and of the largest magnitude, a step.
const uint64_t kFloatMagnitudeDigits = 48;

void ChargeFloatDigits(VM& vm, int precision)
{
    uint64_t digits = static_cast<uint64_t>(precision < 0 ? 6 : precision) + kFloatMagnitudeDigits;
    ChargeWork(vm, digits * kUnitsPerStepOfLoop);
}

// One conversion, as long as its width and precision make it.
template <typename T>
void Append(VM& vm, std::string& out, const char* piece, T value)
{
    char buf[256];
    int n = std::snprintf(buf, sizeof(buf), piece, value);
    if (n < 0) {
        RaiseFatal(vm, MSG_OUT_OF_MEMORY);
    }
    if (static_cast<size_t>(n) < sizeof(buf)) {
        out.append(buf, static_cast<size_t>(n));
        return;
    }
    ChargeText(vm, out.size() + static_cast<size_t>(n), 0);
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    std::snprintf(&out[at], static_cast<size_t>(n) + 1, piece, value);
    out.resize(at + static_cast<size_t>(n));
}

} // namespace

std::string Format(VM& vm, const Value& fmtValue, const Value* args, int count, StringObj* const* names,
    const Value* named, int nnamed)
{
    if (fmtValue.tag != T_STRING) {
        Raise(vm, vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(vm, fmtValue), "String");
    }
    // The text stays alive: it is an argument of the call that formats it.
    const char* fmt = fmtValue.Str()->data;
    size_t size = fmtValue.Str()->length;
    // Each byte of the format is scanned once, and its literal text copied: all of it is
    // charged before the work, as if it were all literal.
    ChargeWork(vm, size * kUnitsPerByte);
    ChargeText(vm, size, size);
    std::string out;
    int next = 0;
    for (size_t i = 0; i < size; ++i) {
        if (fmt[i] != '%') {
            size_t end = FindByte(fmt, i, size, '%');
            out.append(fmt + i, end - i);
            i = end - 1;
            continue;
        }
        // What converting a value pins goes with its directive: the text holds what it needs.
        PinScope pass(vm);
        ChargeWork(vm, kUnitsPerElement);
        if (i + 1 < size && fmt[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        const Value* arg = nullptr;
        if (j < size && fmt[j] == '(') {
            size_t close = FindByte(fmt, j + 1, size, ')');
            if (close >= size) {
                BadFormat(vm, fmt, i, size);
            }
            arg = Keyed(vm, fmt + j + 1, close - j - 1, args, count, names, named, nnamed);
            if (!arg) {
                BadFormat(vm, fmt, i, close + 1);
            }
            j = close + 1;
        }
        std::string piece = "%";
        // strchr finds a NUL byte too: it is no flag. Flags may repeat without end: each is a
        // step of the loop.
        while (j < size && fmt[j] != '\0' && std::strchr("-+ #0", fmt[j])) {
            ChargeWork(vm, kUnitsPerStepOfLoop);
            piece += fmt[j++];
        }
        int digits = 0;
        while (j < size && fmt[j] >= '0' && fmt[j] <= '9' && digits < 3) {
            piece += fmt[j++];
            ++digits;
        }
        int precision = -1;
        if (j < size && fmt[j] == '.') {
            piece += fmt[j++];
            digits = 0;
            precision = 0;
            while (j < size && fmt[j] >= '0' && fmt[j] <= '9' && digits < 3) {
                precision = precision * 10 + (fmt[j] - '0');
                piece += fmt[j++];
                ++digits;
            }
        }
        if (j >= size || fmt[j] == '\0' || !std::strchr("dixXofeEgGsc", fmt[j])) {
            BadFormat(vm, fmt, i, j < size ? j + 1 : size);
        }
        char kind = fmt[j];
        if (!arg) {
            if (next >= count) {
                BadFormat(vm, fmt, i, j + 1);
            }
            arg = &args[next++];
        }
        size_t before = out.size();
        size_t charged = 0;
        switch (kind) {
        case 'd': case 'i': case 'x': case 'X': case 'o': case 'c':
            piece += kind;
            Append(vm, out, piece.c_str(), ToInt(vm, *arg, "format"));
            break;
        case 'f': case 'e': case 'E': case 'g': case 'G':
            piece += kind;
            ChargeFloatDigits(vm, precision);
            Append(vm, out, piece.c_str(), static_cast<double>(ToFloat(vm, *arg, "format")));
            break;
        default: {
            piece += 's';
            std::string s = ToStr(vm, *arg);
            ChargeText(vm, out.size() + s.size(), s.size());
            charged = s.size();
            if (piece == "%s") {
                out += s;
            } else {
                Append(vm, out, piece.c_str(), s.c_str());
            }
            break;
        }
        }
        // what a number or a width added
        size_t added = out.size() - before;
        if (added > charged) {
            ChargeText(vm, out.size(), added - charged);
        }
        i = j;
    }
    return out;
}

} // namespace xtal

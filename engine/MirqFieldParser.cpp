#include "MirqFieldParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const int NUMERAL_MAX = 128;  // working copy of a numeral, NUL included

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsFieldEnd(char c)
{
    return c == ',' || c == '\n' || c == '\0';
}

// Gathers the numeral into a bounded working copy; returns the characters taken.
int GatherNumeral(const char* text, char* numeral, bool allowPlus, bool allowPoint)
{
    int taken = 0;
    int kept = 0;
    auto take = [&](char c) {
        if (kept < NUMERAL_MAX - 1) {
            numeral[kept++] = c;
        }
        ++taken;
    };
    if (text[0] == '-' || (allowPlus && text[0] == '+')) {
        take(text[0]);
    }
    while (IsDigit(text[taken])) {
        take(text[taken]);
    }
    if (allowPoint && text[taken] == '.') {
        take('.');
        while (IsDigit(text[taken])) {
            take(text[taken]);
        }
    }
    numeral[kept] = '\0';
    return taken;
}

// The characters of a run of digits at the text.
size_t DigitRun(const char* text)
{
    size_t n = 0;
    while (IsDigit(text[n])) {
        ++n;
    }
    return n;
}

int HexDigit(char c)
{
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

int CMirqFieldParser::ReadInt(const char* text, int* out)
{
    if (!text || !out) {
        return 0;
    }
    char numeral[NUMERAL_MAX];
    int taken = GatherNumeral(text, numeral, false, false);
    // atoi is undefined beyond the int range and C runtimes differ there: saturate.
    long long value = std::strtoll(numeral, nullptr, 10);
    *out = static_cast<int>(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
    return taken;
}

int CMirqFieldParser::ReadFloat(const char* text, float* out)
{
    if (!text || !out) {
        return 0;
    }
    char numeral[NUMERAL_MAX];
    int taken = GatherNumeral(text, numeral, true, true);
    // A numeral of up to 127 characters fits a double but not always a float.
    *out = MirqFloatInRange(std::atof(numeral));
    return taken;
}

int CMirqFieldParser::ReadVector3(const char* text, float* out)
{
    if (!text || !out) {
        return 0;
    }
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // One separator is skipped unread, but never the end of the text.
            if (text[total] == '\0') {
                return 0;
            }
            ++total;
        }
        int n = ReadFloat(text + total, &out[i]);
        if (n == 0) {
            return 0;
        }
        total += n;
    }
    return total;
}

int CMirqFieldParser::ReadVector4(const char* text, float* out)
{
    int n = ReadVector3(text, out);
    if (n > 0) {
        out[3] = 1.0f;
    }
    return n;
}

int CMirqFieldParser::ReadHex(const char* text, int* out)
{
    if (!text || !out) {
        return 0;
    }
    unsigned int value = 0;
    int n = 0;
    for (int d; (d = HexDigit(text[n])) >= 0; ++n) {
        value = (value << 4) | static_cast<unsigned int>(d);
    }
    *out = static_cast<int>(value);
    return n;
}

int CMirqFieldParser::ReadFlag(const char* text, int* out)
{
    if (!text || !out) {
        return 0;
    }
    *out = 0;
    int n = 0;
    for (; !IsFieldEnd(text[n]); ++n) {
        if (text[n] == 'T') {
            *out = 1;
        }
    }
    return n;
}

int CMirqFieldParser::ReadString(const char* text, char* out, size_t outSize)
{
    if (!text || !out || outSize == 0) {
        return 0;
    }
    int n = 0;
    size_t kept = 0;
    for (; !IsFieldEnd(text[n]); ++n) {
        if (kept + 1 < outSize) {
            out[kept++] = text[n];
        }
    }
    out[kept] = '\0';
    return n;
}

double MirqDecimalValue(const char* text)
{
    if (!text) {
        return 0.0;
    }
    size_t start = 0;
    while (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')) {
        ++start;
    }
    size_t n = start;
    if (text[n] == '-' || text[n] == '+') {
        ++n;
    }
    size_t whole = DigitRun(text + n);
    n += whole;
    size_t fraction = 0;
    if (text[n] == '.') {
        fraction = DigitRun(text + n + 1);
        n += 1 + fraction;
    }
    if (whole + fraction == 0) {
        return 0.0;
    }
    if (text[n] == 'e' || text[n] == 'E') {
        size_t e = n + 1;
        if (text[e] == '-' || text[e] == '+') {
            ++e;
        }
        size_t digits = DigitRun(text + e);
        if (digits > 0) {
            n = e + digits;
        }
    }
    // Only the numeral goes to strtod: what follows it (an x, an n) cannot extend it.
    return std::strtod(std::string(text + start, n - start).c_str(), nullptr);
}

// Readers of one comma-separated field at a position of a text line. Each returns the
// number of characters it took; 0 means no field there (the caller uses its default).
#pragma once
#include <cfloat>
#include <cmath>
#include <cstddef>

// A double as a finite float: beyond the float range (infinities too), the largest float
// of its sign, as a plain conversion would be undefined there; NaN has neither size nor
// sign to keep and reads 0, as a field with no number does.
inline float MirqFloatInRange(double value)
{
    if (std::isnan(value)) {
        return 0.0f;
    }
    return static_cast<float>(value > FLT_MAX ? FLT_MAX : value < -FLT_MAX ? -FLT_MAX : value);
}

// The value of the decimal number that starts the text, as the C library's atof reads it
// (leading blanks, sign, digits, point, exponent), but never a hexadecimal, "inf" or "nan"
// form, which one C runtime takes and another does not; 0 when there is no number.
double MirqDecimalValue(const char* text);

class CMirqFieldParser {
public:
    CMirqFieldParser() {}
    ~CMirqFieldParser() {}

    int ReadInt(const char* text, int* out);
    int ReadFloat(const char* text, float* out);
    int ReadVector3(const char* text, float* out);  // out[0..2]
    int ReadVector4(const char* text, float* out);  // out[0..3], w = 1
    int ReadHex(const char* text, int* out);
    int ReadFlag(const char* text, int* out);
    // Copies the field, cut to outSize - 1 characters; returns the field's whole length.
    int ReadString(const char* text, char* out, size_t outSize);
};

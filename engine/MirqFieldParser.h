// Readers of one comma-separated field at a position of a text line. Each returns the
// number of characters it took; 0 means no field there (the caller uses its default).
#pragma once
#include <cfloat>
#include <cstddef>

// A double as a float; beyond the float range, the largest float of its sign (a plain
// conversion would be undefined there).
inline float MirqFloatInRange(double value)
{
    return static_cast<float>(value > FLT_MAX ? FLT_MAX : value < -FLT_MAX ? -FLT_MAX : value);
}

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

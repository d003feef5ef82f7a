// Bounded copies into fixed text buffers: the copy is cut to fit and always terminated.
#pragma once
#include <cstddef>
#include <cstring>

// Copies at most n bytes of src, cut to size - 1 (size > 0), then a NUL.
inline void MirqCopyCut(char* dst, size_t size, const char* src, size_t n)
{
    if (n >= size) {
        n = size - 1;
    }
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// Copies the string src, cut to size - 1 (size > 0), then a NUL.
inline void MirqCopyBounded(char* dst, size_t size, const char* src)
{
    MirqCopyCut(dst, size, src, std::strlen(src));
}

// Takes the place of the program's allocation functions in one test program: a test sees
// how many blocks were asked for and the largest one, and can refuse the nothrow array
// blocks of one size, where the engine checks for failure. Fresh nothrow array blocks are
// filled with 0xCD, so that memory nobody wrote shows, and one too large for a test
// machine is refused rather than handed out. Include it in exactly one source file of a
// test program. The functions are not inlined: the compiler would then see malloc paired
// with delete and warn.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zvalloc {

const std::size_t kLargestGranted = 256u << 20;

inline std::size_t g_blocks = 0;    // blocks asked for since Reset
inline std::size_t g_largest = 0;   // the largest nothrow array block asked for since Reset
inline std::size_t g_refused = 0;   // nothrow array blocks of this size are refused; 0: none

inline void Reset(std::size_t refused = 0)
{
    g_blocks = 0;
    g_largest = 0;
    g_refused = refused;
}

} // namespace zvalloc

[[gnu::noinline]] void operator delete(void* block) noexcept
{
    std::free(block);
}

[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

// The default delete[] hands its blocks to the delete above.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    ++zvalloc::g_blocks;
    void* block = std::malloc(size > 0 ? size : 1);
    if (!block) {
        throw std::bad_alloc();
    }
    return block;
}

[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    ++zvalloc::g_blocks;
    if (size > zvalloc::g_largest) {
        zvalloc::g_largest = size;
    }
    if (size > zvalloc::kLargestGranted || (zvalloc::g_refused != 0 && size == zvalloc::g_refused)) {
        return nullptr;
    }
    void* block = std::malloc(size > 0 ? size : 1);
    if (block) {
        std::memset(block, 0xCD, size);
    }
    return block;
}

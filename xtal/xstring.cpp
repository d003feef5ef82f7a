// Texts: made with their hash, and names interned in one table (weak: the collector
// drops the dead ones).
#include "xvm.h"

#include <cstring>

namespace xtal {

namespace {

// Linear probing needs a power-of-two slot count and at least one empty slot, because the probe
// stops only at an empty slot; Intern keeps the table at most half full.
void InsertString(StringTable& t, StringObj* s)
{
    size_t mask = t.slots.size() - 1;
    size_t i = s->hash & mask;
    while (t.slots[i]) {
        i = (i + 1) & mask;
    }
    t.slots[i] = s;
    ++t.count;
}

uint64_t Load64(const char* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

uint64_t Load32(const char* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// Every text made is hashed, long ones too: eight bytes a multiply. The last word is
// read overlapping what came before; the length tells such texts apart.
uint32_t HashBytes(const char* p, size_t n)
{
    const uint64_t k = 0x9E3779B97F4A7C15ull;
    // The length seeds the hash, so texts whose last word overlaps differently still hash apart;
    // an empty text starts from k alone.
    uint64_t h = (n + 1) * k;
    uint64_t last;
    if (n >= 8) {
        // The loop stops before the last word, which is read at n - 8: for n = 12 the loop reads
        // bytes 0 to 7 and the last word reads bytes 4 to 11.
        for (size_t i = 0; i + 8 < n; i += 8) {
            h = (h ^ Load64(p + i)) * k;
            h ^= h >> 29;
        }
        last = Load64(p + n - 8);
    } else if (n >= 4) {
        // With 4 to 7 bytes, two 4-byte reads overlap: for n = 5 they read bytes 0 to 3 and bytes
        // 1 to 4.
        last = Load32(p) | Load32(p + n - 4) << 32;
    } else if (n > 0) {
        // With 1 to 3 bytes, the first, middle and last bytes make the word.
        last = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
               static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
    } else {
        last = 0;
    }
    h = (h ^ last) * k;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

} // namespace

void RebuildStrings(StringTable& t, size_t capacity)
{
    std::vector<StringObj*> slots(capacity, nullptr);
    // The swap leaves the old slots in the local vector, and each non-null entry is then
    // reinserted into the new capacity.
    slots.swap(t.slots);
    t.count = 0;
    for (StringObj* s : slots) {
        if (s) {
            InsertString(t, s);
        }
    }
}

StringObj* NewString(VM& vm, const char* bytes, size_t length)
{
    return NewString(vm, bytes, length, nullptr, 0);
}

StringObj* NewString(VM& vm, const char* a, size_t na, const char* b, size_t nb)
{
    size_t length = na + nb;
    // Each part and their sum are checked, so the sum cannot wrap and still fits the 32-bit length
    // field.
    if (na > 0x7FFFFFF0u || nb > 0x7FFFFFF0u || length > 0x7FFFFFF0u) {
        RaiseFatal(vm, MSG_OUT_OF_MEMORY);
    }
    StringObj* s = static_cast<StringObj*>(AllocObject(vm, T_STRING, sizeof(StringObj) + length));
    s->length = static_cast<uint32_t>(length);
    if (na) {
        std::memcpy(s->data, a, na);
    }
    if (nb) {
        std::memcpy(s->data + na, b, nb);
    }
    // The trailing NUL lets C routines such as strtoll read data directly.
    s->data[length] = '\0';
    s->hash = HashBytes(s->data, length);
    return s;
}

StringObj* NewString(VM& vm, const std::string& bytes)
{
    return NewString(vm, bytes.data(), bytes.size());
}

StringObj* FindInterned(VM& vm, const char* bytes, size_t length)
{
    StringTable& t = vm.strings;
    if (t.slots.empty()) {
        return nullptr;
    }
    uint32_t h = HashBytes(bytes, length);
    size_t mask = t.slots.size() - 1;
    for (size_t i = h & mask; t.slots[i]; i = (i + 1) & mask) {
        StringObj* s = t.slots[i];
        if (s->hash == h && s->length == length && std::memcmp(s->data, bytes, length) == 0) {
            return s;
        }
    }
    return nullptr;
}

StringObj* Intern(VM& vm, const char* bytes, size_t length)
{
    StringObj* found = FindInterned(vm, bytes, length);
    if (found) {
        return found;
    }
    StringTable& t = vm.strings;
    // Growth keeps the load at most half: with 256 slots, count 127 passes since 128 * 2 is not
    // above 256, but count 128 doubles the table to 512.
    if ((t.count + 1) * 2 > t.slots.size()) {
        RebuildStrings(t, t.slots.empty() ? 256 : t.slots.size() * 2);
    }
    StringObj* s = NewString(vm, bytes, length);
    InsertString(t, s);
    return s;
}

StringObj* Intern(VM& vm, const char* text)
{
    return Intern(vm, text, std::strlen(text));
}

} // namespace xtal

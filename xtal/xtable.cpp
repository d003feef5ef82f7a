// Member tables (interned name to slot) and the script Map.
#include "xvm.h"

#include <cstring>

namespace xtal {

namespace {

// What the collector counts for one live entry: the entry and its share of the index.
const size_t kEntryBytes = sizeof(MapEntry) * 2;

uint32_t PointerHash(const void* p)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    v ^= v >> 17;
    v *= 0x9E3779B1u;
    return static_cast<uint32_t>(v ^ (v >> 15));
}

// Fibonacci hashing with the high half folded in first and the product's high half, its
// best mixed bits, moved to the low end that picks the slot: keys that differ only in their
// high bits (multiples of a power of two) spread over the index, and a run of small keys
// still fills a run of slots one probe each.
uint32_t MixInt(uint32_t k)
{
    uint32_t h = (k ^ (k >> 16)) * 0x9E3779B1u;
    return (h >> 16) | (h << 16);
}

// The finaliser of MurmurHash3, for Float bits, whose low mantissa bits are mostly zero:
// every input bit moves every output bit.
uint32_t MixBits(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    return h ^ (h >> 16);
}

uint32_t KeyHash(const Value& k)
{
    switch (k.tag) {
    case T_INT:
        return MixInt(static_cast<uint32_t>(k.i));
    case T_FLOAT: {
        float f = k.f == 0.0f ? 0.0f : k.f;
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return MixBits(bits ^ 0x5bd1e995u);
    }
    case T_STRING:
        return k.Str()->hash;
    default:
        if (k.IsObject()) {
            return PointerHash(k.o);
        }
        return k.tag * 0x27d4eb2du;
    }
}

void RebuildMemberIndex(MemberTable& t)
{
    size_t cap = 8;
    while (cap < t.names.size() * 2 + 2) {
        cap *= 2;
    }
    t.index.assign(cap, -1);
    size_t mask = cap - 1;
    for (size_t n = 0; n < t.names.size(); ++n) {
        size_t i = PointerHash(t.names[n]) & mask;
        while (t.index[i] >= 0) {
            i = (i + 1) & mask;
        }
        t.index[i] = static_cast<int32_t>(n);
    }
}

// A slot free for key's entry: each step of the probe charged before it is taken, so
// that keys crowded into one run of slots cost what walking them takes.
size_t FreeSlot(VM& vm, const std::vector<int32_t>& index, const Value& key)
{
    size_t mask = index.size() - 1;
    size_t i = KeyHash(key) & mask;
    for (;;) {
        ChargeWork(vm, kUnitsPerProbe);
        if (index[i] < 0) {
            return i;
        }
        i = (i + 1) & mask;
    }
}

// An index with room for room entries, made before any change: when the budget or the
// memory runs out on the way, the map stays as it was.
void RebuildMapIndex(VM& vm, MapObj* m, size_t room)
{
    size_t cap = 8;
    while (cap < room * 2 + 2) {
        cap *= 2;
    }
    // Each live entry's probe is charged as it is taken; each erased one that the
    // compaction drops, and each slot of the new index, here.
    ChargeWork(vm, (m->entries.size() - m->live) * kUnitsPerProbe + cap * sizeof(int32_t) * kUnitsPerByte);
    std::vector<int32_t> index(cap, -1);
    int32_t at = 0;
    for (const MapEntry& e : m->entries) {
        if (e.key.tag != T_EMPTY) {
            index[FreeSlot(vm, index, e.key)] = at++;
        }
    }
    // Drop removed entries, keeping the order of the others, as the index counted them.
    if (m->live != m->entries.size()) {
        size_t w = 0;
        for (size_t r = 0; r < m->entries.size(); ++r) {
            if (m->entries[r].key.tag != T_EMPTY) {
                m->entries[w++] = m->entries[r];
            }
        }
        m->entries.resize(w);
    }
    m->index.swap(index);
}

int32_t MapSlot(VM& vm, const MapObj* m, const Value& key)
{
    if (m->index.empty()) {
        return -1;
    }
    size_t mask = m->index.size() - 1;
    // The first slot is part of any lookup; each one past it is charged before it is read.
    for (size_t i = KeyHash(key) & mask;; i = (i + 1) & mask) {
        int32_t at = m->index[i];
        if (at < 0) {
            return -1;
        }
        if (KeyEquals(vm, m->entries[static_cast<size_t>(at)].key, key)) {
            return at;
        }
        ChargeWork(vm, kUnitsPerProbe);
    }
}

bool IsNaN(const Value& v)
{
    return v.tag == T_FLOAT && v.f != v.f;
}

} // namespace

int32_t MemberTable::Find(const StringObj* name) const
{
    if (index.empty()) {
        return -1;
    }
    size_t mask = index.size() - 1;
    for (size_t i = PointerHash(name) & mask; index[i] >= 0; i = (i + 1) & mask) {
        if (names[static_cast<size_t>(index[i])] == name) {
            return index[i];
        }
    }
    return -1;
}

int32_t MemberTable::Add(StringObj* name, const Value& v, uint8_t acc)
{
    int32_t found = Find(name);
    if (found >= 0) {
        values[static_cast<size_t>(found)] = v;
        return found;
    }
    // All grow before any changes: the lists never differ in length.
    if (names.size() == names.capacity() || values.size() == values.capacity() || access.size() == access.capacity()) {
        size_t room = names.size() * 2 + 4;
        names.reserve(room);
        values.reserve(room);
        access.reserve(room);
    }
    names.push_back(name);
    values.push_back(v);
    access.push_back(acc);
    if ((names.size() + 1) * 2 > index.size()) {
        RebuildMemberIndex(*this);
    } else {
        size_t mask = index.size() - 1;
        size_t i = PointerHash(name) & mask;
        while (index[i] >= 0) {
            i = (i + 1) & mask;
        }
        index[i] = static_cast<int32_t>(names.size() - 1);
    }
    return static_cast<int32_t>(names.size() - 1);
}

int CompareBytes(VM& vm, const char* a, const char* b, size_t n)
{
    // In blocks, each charged before it is walked: texts that differ early cost little,
    // and a budget that runs out stops a long walk.
    const size_t kBlock = 4096;
    for (size_t at = 0; at < n; at += kBlock) {
        size_t len = n - at < kBlock ? n - at : kBlock;
        ChargeWork(vm, len * kUnitsPerByte);
        int c = std::memcmp(a + at, b + at, len);
        if (c != 0) {
            return c;
        }
    }
    return 0;
}

bool KeyEquals(VM& vm, const Value& a, const Value& b)
{
    if (a.tag != b.tag) {
        return false;
    }
    switch (a.tag) {
    case T_INT:
        return a.i == b.i;
    case T_FLOAT:
        return a.f == b.f;
    case T_STRING: {
        StringObj* x = a.Str();
        StringObj* y = b.Str();
        return x == y || (x->length == y->length && x->hash == y->hash && CompareBytes(vm, x->data, y->data, x->length) == 0);
    }
    default:
        return a.IsObject() ? a.o == b.o : true;
    }
}

const Value* MapFind(VM& vm, const MapObj* m, const Value& key)
{
    int32_t slot = MapSlot(vm, m, key);
    return slot >= 0 ? &m->entries[static_cast<size_t>(slot)].value : nullptr;
}

void MapSet(VM& vm, MapObj* m, const Value& key, const Value& value)
{
    // NaN equals nothing, so each would be a new entry that no lookup ever finds.
    if (IsNaN(key)) {
        Raise(vm, vm.runtimeErrorClass, MSG_NAN_KEY);
    }
    int32_t slot = MapSlot(vm, m, key);
    if (slot >= 0) {
        m->entries[static_cast<size_t>(slot)].value = value;
        return;
    }
    GrowObject(vm, m, kEntryBytes);
    if ((m->entries.size() + 2) * 2 > m->index.size()) {
        RebuildMapIndex(vm, m, m->live + 1);
    }
    size_t free = FreeSlot(vm, m->index, key);
    MapEntry e;
    e.key = key;
    e.value = value;
    m->entries.push_back(e);
    ++m->live;
    m->index[free] = static_cast<int32_t>(m->entries.size() - 1);
}

bool MapErase(VM& vm, MapObj* m, const Value& key)
{
    int32_t slot = MapSlot(vm, m, key);
    if (slot < 0) {
        return false;
    }
    // The entry stays as a marker until the next rebuild; its key never matches again.
    MapEntry& e = m->entries[static_cast<size_t>(slot)];
    e.key = Value::Empty();
    e.value = Value::Null();
    --m->live;
    ShrinkObject(vm, m, kEntryBytes);
    if (m->live * 2 < m->entries.size()) {
        RebuildMapIndex(vm, m, m->live);
    }
    return true;
}

void MapClear(VM& vm, MapObj* m)
{
    ShrinkObject(vm, m, m->live * kEntryBytes);
    m->entries.clear();
    m->index.clear();
    m->live = 0;
}

} // namespace xtal

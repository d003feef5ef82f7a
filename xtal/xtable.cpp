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

uint32_t KeyHash(const Value& k)
{
    switch (k.tag) {
    case T_INT:
        return static_cast<uint32_t>(k.i) * 0x9E3779B1u;
    case T_FLOAT: {
        float f = k.f == 0.0f ? 0.0f : k.f;
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return (bits * 0x85EBCA6Bu) ^ 0x5bd1e995u;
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

void RebuildMapIndex(MapObj* m)
{
    size_t cap = 8;
    while (cap < m->live * 2 + 2) {
        cap *= 2;
    }
    // The new index before any change: when it cannot be had, the map stays as it was.
    std::vector<int32_t> index(cap, -1);
    // Drop removed entries, keeping the order of the others.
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
    size_t mask = cap - 1;
    for (size_t n = 0; n < m->entries.size(); ++n) {
        size_t i = KeyHash(m->entries[n].key) & mask;
        while (m->index[i] >= 0) {
            i = (i + 1) & mask;
        }
        m->index[i] = static_cast<int32_t>(n);
    }
}

int32_t MapSlot(VM& vm, const MapObj* m, const Value& key)
{
    if (m->index.empty()) {
        return -1;
    }
    size_t mask = m->index.size() - 1;
    for (size_t i = KeyHash(key) & mask; m->index[i] >= 0; i = (i + 1) & mask) {
        const MapEntry& e = m->entries[static_cast<size_t>(m->index[i])];
        if (KeyEquals(vm, e.key, key)) {
            return m->index[i];
        }
    }
    return -1;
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
    int32_t slot = MapSlot(vm, m, key);
    if (slot >= 0) {
        m->entries[static_cast<size_t>(slot)].value = value;
        return;
    }
    GrowObject(vm, m, kEntryBytes);
    MapEntry e;
    e.key = key;
    e.value = value;
    m->entries.push_back(e);
    ++m->live;
    if ((m->entries.size() + 1) * 2 > m->index.size()) {
        RebuildMapIndex(m);
        return;
    }
    size_t mask = m->index.size() - 1;
    size_t i = KeyHash(key) & mask;
    while (m->index[i] >= 0) {
        i = (i + 1) & mask;
    }
    m->index[i] = static_cast<int32_t>(m->entries.size() - 1);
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
        RebuildMapIndex(m);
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

// MT19937 with one generator state shared by every object, so that a replay that
// reseeds it repeats every draw.
#pragma once
#include <cstdint>

class CMirqRandom {
public:
    CMirqRandom() : m_seed(0) {}
    ~CMirqRandom() {}

    void SetSeed(uint32_t seed);
    uint32_t NextUInt();
    double NextReal();   // [0, 1]
    int32_t NextInt();   // [0, 2^31 - 1]
    float RandomFloat(float range);  // [0, range]
    int32_t RandomInt(int32_t n);    // [0, n - 1]; 0 for n < 1 (one draw all the same)

    uint32_t GetSeed() const { return m_seed; }
    // Outputs drawn from the shared state since it was last seeded: two runs from one seed
    // that drew alike show the same count.
    uint64_t GetDrawCount() const;

private:
    uint32_t m_seed;
};

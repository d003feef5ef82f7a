/*
 * Keeps one MT19937 state at file scope, so every CMirqRandom reads and advances the same table
 * and position. Seeding through any object reseeds them all, and m_seed records only the last seed
 * given to that object. A draw before any SetSeed finds the N + 1 marker and seeds with 5489
 * first.
 */
#include "MirqRandom.h"

namespace {

const int N = 624;
const int M = 397;
const uint32_t MATRIX_A = 0x9908B0DFu;
const uint32_t UPPER_MASK = 0x80000000u;
const uint32_t LOWER_MASK = 0x7FFFFFFFu;

uint32_t g_state[N];
int g_position = N + 1;  // never initialised
uint64_t g_draws = 0;

void InitGenrand(uint32_t s)
{
    g_state[0] = s;
    for (int i = 1; i < N; ++i) {
        g_state[i] = 1812433253u * (g_state[i - 1] ^ (g_state[i - 1] >> 30)) + static_cast<uint32_t>(i);
    }
    g_position = N;
}

void InitByOneWordKey(uint32_t key)
{
    InitGenrand(19650218u);
    int i = 1;
    for (int k = N; k > 0; --k) {
        g_state[i] = (g_state[i] ^ ((g_state[i - 1] ^ (g_state[i - 1] >> 30)) * 1664525u)) + key;
        if (++i >= N) {
            g_state[0] = g_state[N - 1];
            i = 1;
        }
    }
    for (int k = N - 1; k > 0; --k) {
        g_state[i] = (g_state[i] ^ ((g_state[i - 1] ^ (g_state[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        if (++i >= N) {
            g_state[0] = g_state[N - 1];
            i = 1;
        }
    }
    g_state[0] = 0x80000000u;
    g_position = N;
}

void Regenerate()
{
    if (g_position == N + 1) {
        InitGenrand(5489u);
    }
    int k = 0;
    // Each new word joins the top bit of one word with the low bits of the next, mixed with the
    // word M ahead. The later loops reach past the end back to the start: at k = 227, k + (M - N)
    // is 0.
    auto twist = [](uint32_t upper, uint32_t lower, uint32_t far) {
        uint32_t y = (upper & UPPER_MASK) | (lower & LOWER_MASK);
        return far ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
    };
    for (; k < N - M; ++k) {
        g_state[k] = twist(g_state[k], g_state[k + 1], g_state[k + M]);
    }
    for (; k < N - 1; ++k) {
        g_state[k] = twist(g_state[k], g_state[k + 1], g_state[k + (M - N)]);
    }
    g_state[N - 1] = twist(g_state[N - 1], g_state[0], g_state[M - 1]);
    g_position = 0;
}

} // namespace

void CMirqRandom::SetSeed(uint32_t seed)
{
    InitByOneWordKey(seed);
    // The draw count restarts at every seed.
    g_draws = 0;
    m_seed = seed;
}

uint32_t CMirqRandom::NextUInt()
{
    if (g_position >= N) {
        Regenerate();
    }
    ++g_draws;
    uint32_t y = g_state[g_position++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

uint64_t CMirqRandom::GetDrawCount() const
{
    return g_draws;
}

double CMirqRandom::NextReal()
{
    // Dividing by 2^32 - 1 makes both ends reachable: 0 gives 0.0 and 0xFFFFFFFF gives exactly
    // 1.0.
    return NextUInt() * (1.0 / 4294967295.0);
}

int32_t CMirqRandom::NextInt()
{
    return static_cast<int32_t>(NextUInt() >> 1);
}

float CMirqRandom::RandomFloat(float range)
{
    float unit = static_cast<float>(NextReal());
    return static_cast<float>(unit * range);
}

int32_t CMirqRandom::RandomInt(int32_t n)
{
    // The draw comes before the check, so even n < 1 advances the shared state by one; otherwise
    // the result is v % n.
    int32_t v = NextInt();
    if (n < 1) {
        return 0;
    }
    return v % n;
}

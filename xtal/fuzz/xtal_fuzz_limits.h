// The limits the game's script host runs every call under, for the fuzz target, which
// builds without the engine. A native test checks that they agree with the host's.
#pragma once
#include <cstddef>
#include <cstdint>

namespace xtalfuzz {

constexpr int64_t kGameInstructionBudget = 1000000;
constexpr size_t kGameMemoryLimit = 128u << 20;

} // namespace xtalfuzz

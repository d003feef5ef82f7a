// Colours of the fades and white flashes, from their counters (integer arithmetic).
#pragma once
#include <cstdint>

// The colour that multiplies the composite: alpha 255, red and blue y, green x.
uint32_t VRKTFadeColor(bool fadeOut, bool fadeIn, bool delayed, int32_t counter, int32_t length);
// The additive white flash colour, or 0 when no flash runs.
uint32_t VRKTWhiteColor(int32_t whiteOutCounter, int32_t whiteOutLength, int32_t whiteInCounter,
                        int32_t whiteInLength);

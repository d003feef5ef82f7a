/*
 * Turns fade and flash counters into packed colours through Ramp. Ramp maps a position v in 0 to
 * length onto a grey level y for red and blue. It also maps v onto a green level x that rises
 * greenSpeed times faster and is clamped at full. VRKTFadeColor handles fade-out, fade-in and
 * delayed fades, in that order of priority, and VRKTWhiteColor handles the two flash directions.
 */
#include "VRKTScreenEffects.h"

#include <algorithm>

namespace {

uint32_t MakeColor(int32_t y, int32_t x)
{
    // Red and blue both take y, and green takes x. Masking with 0xFF keeps any value from spilling
    // into the next channel.
    return 0xFF000000u | (static_cast<uint32_t>(y & 0xFF) << 16) | (static_cast<uint32_t>(x & 0xFF) << 8) |
           static_cast<uint32_t>(y & 0xFF);
}

// y = v * 255 / L, x = min(k * v, L) * 255 / L
uint32_t Ramp(int32_t v, int32_t greenSpeed, int32_t length)
{
    int64_t y = static_cast<int64_t>(v) * 255 / length;
    // Example: length 60, v 10 and greenSpeed 4 give y = 2550 / 60 = 42, and x = min(40, 60) * 255
    // / 60 = 170.
    int64_t x = std::min<int64_t>(static_cast<int64_t>(greenSpeed) * v, length) * 255 / length;
    return MakeColor(static_cast<int32_t>(y), static_cast<int32_t>(x));
}

} // namespace

uint32_t VRKTFadeColor(bool fadeOut, bool fadeIn, bool delayed, int32_t c, int32_t length)
{
    // A fade of length 0 or less is over at once: the picture shows unchanged.
    if (length <= 0) {
        return 0xFFFFFFFFu;
    }
    if (fadeOut && c >= 0) {
        return Ramp(c, 4, length);
    }
    if (fadeIn && c >= 0) {
        // A fade-in runs the fade-out ramp backwards, from length - c.
        return Ramp(length - c, 4, length);
    }
    if (delayed && c >= 0) {
        return Ramp(c, 1, length);
    }
    return 0xFFFFFFFFu;
}

uint32_t VRKTWhiteColor(int32_t outCounter, int32_t outLength, int32_t inCounter, int32_t inLength)
{
    if (outCounter > 0 && outLength > 0) {
        // The white-out colour uses how far its counter has moved from its length; the white-in
        // colour uses the counter itself.
        return Ramp(outLength - outCounter, 4, outLength);
    }
    if (inCounter > 0 && inLength > 0) {
        return Ramp(inCounter, 4, inLength);
    }
    return 0;
}

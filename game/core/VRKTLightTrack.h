// The stage's two directional lights over the stage: keys at chosen frames, read from a
// text table and blended linearly between keys.
#pragma once
#include "MirqFieldParser.h"

#include <cstdint>

struct VRKTLightKey {
    int32_t frame;
    float directionA[3];
    float colorA[4];  // red, green, blue, alpha
    float directionB[3];
    float colorB[4];
};

// Unit length; a zero vector stays zero (two opposite directions blend to it).
void VRKTNormalizeDirection(float* v);

class CVRKTLightTrack : public CMirqFieldParser {
public:
    CVRKTLightTrack();
    ~CVRKTLightTrack();

    // 0 loaded, -1 the file cannot be opened (track unchanged), -2 no line (track empty).
    int Load(const char* path);
    int ParseLine(int index, const char* line);
    // The key at a frame; false only without an output.
    bool Interpolate(int32_t frame, VRKTLightKey* out) const;

    int32_t GetKeyCount() const { return m_keyCount; }

private:
    CVRKTLightTrack(const CVRKTLightTrack&) = delete;
    CVRKTLightTrack& operator=(const CVRKTLightTrack&) = delete;

    VRKTLightKey* m_keys;
    int32_t m_lineCount;
    int32_t m_keyCount;
};

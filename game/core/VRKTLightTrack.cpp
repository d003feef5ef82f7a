/*
 * CVRKTLightTrack loads light keys from a text table through the CMirqFieldParser readers; each
 * key holds a frame, two directions and two RGBA colours. Interpolate then gives the lights at any
 * frame. Load sizes the key array from the file's line count, and ParseLine fills the places in
 * order, so lines that fail leave no gaps. m_keyCount counts only the keys read. Interpolate scans
 * the keys in file order for an exact frame, or for the first neighbouring pair that brackets the
 * frame.
 */
#include "VRKTLightTrack.h"

#include "VRKTTableFile.h"

#include <cmath>
#include <cstring>

namespace {

// Linear blend of n components: t 0 gives from, and t 1 gives to.
void Blend(float* out, const float* from, const float* to, int n, float t)
{
    for (int i = 0; i < n; ++i) {
        out[i] = from[i] + (to[i] - from[i]) * t;
    }
}

} // namespace

void VRKTNormalizeDirection(float* v)
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Only a zero vector is left as it is, which avoids dividing by zero.
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

CVRKTLightTrack::CVRKTLightTrack() : m_keys(nullptr), m_lineCount(0), m_keyCount(0)
{
}

CVRKTLightTrack::~CVRKTLightTrack()
{
    delete[] m_keys;
}

int CVRKTLightTrack::Load(const char* path)
{
    CMirqTextFile file(VRKT_TABLE_LINE);
    if (!file.Open(path)) {
        return -1;
    }
    // The old keys are freed only after the file opens, so a failed open leaves the loaded track
    // in use.
    delete[] m_keys;
    m_keys = nullptr;
    m_lineCount = m_keyCount = 0;
    int lines = file.CountLines();
    if (lines == 0) {
        return -2;
    }
    m_keys = new VRKTLightKey[lines]();
    m_lineCount = lines;
    const char* line;
    for (int i = 0; i < lines && (line = file.NextLine()); ++i) {
        // A line that fails leaves m_keyCount unchanged, so the next line fills the same place.
        if (ParseLine(m_keyCount, line)) {
            ++m_keyCount;
        } else {
            file.SkipLine();
        }
    }
    return 0;
}

int CVRKTLightTrack::ParseLine(int index, const char* line)
{
    if (!line || index < 0 || index >= m_lineCount) {
        return 0;
    }
    VRKTLightKey k;
    // The key is stored only after every field reads, so a line that fails leaves m_keys[index]
    // untouched.
    std::memset(&k, 0, sizeof(k));
    const char* p = line;
    int n;
    if ((n = ReadInt(p, &k.frame)) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if ((n = ReadVector3(p, k.directionA)) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if ((n = ReadVector4(p, k.colorA)) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if ((n = ReadVector3(p, k.directionB)) == 0) return 0;
    p = VRKTSkipSeparator(p + n);
    if (ReadVector4(p, k.colorB) == 0) return 0;
    m_keys[index] = k;
    return 1;
}

bool CVRKTLightTrack::Interpolate(int32_t frame, VRKTLightKey* out) const
{
    if (!out) {
        return false;
    }
    if (m_keyCount == 0) {
        // With no keys the call still returns true, and *out is not written.
        return true;
    }
    for (int i = 0; i < m_keyCount; ++i) {
        const VRKTLightKey& next = m_keys[i];
        // For i 0 the previous key is the key itself, so only the exact-frame test can match.
        const VRKTLightKey& previous = m_keys[i > 0 ? i - 1 : 0];
        if (next.frame == frame) {
            *out = next;
            return true;
        }
        // Example: keys at frames 0 and 100 and frame 25 give t = 0.25.
        if (previous.frame < frame && frame < next.frame) {
            // The differences in 64 bits: keys from the file may lie more than the int range apart.
            float t = static_cast<float>(static_cast<int64_t>(frame) - previous.frame) /
                      static_cast<float>(static_cast<int64_t>(next.frame) - previous.frame);
            out->frame = frame;
            Blend(out->directionA, previous.directionA, next.directionA, 3, t);
            Blend(out->directionB, previous.directionB, next.directionB, 3, t);
            // The blend of two unit vectors is shorter than unit length, so the directions are
            // rescaled after blending.
            VRKTNormalizeDirection(out->directionA);
            VRKTNormalizeDirection(out->directionB);
            Blend(out->colorA, previous.colorA, next.colorA, 4, t);
            Blend(out->colorB, previous.colorB, next.colorB, 4, t);
            return true;
        }
    }
    // Past the last key, or before the first: the key before the last pair's end.
    *out = m_keys[m_keyCount >= 2 ? m_keyCount - 2 : 0];
    return true;
}

#include "VRKTCameraTrack.h"

#include "MirqFieldParser.h"
#include "VRKTTableFile.h"

namespace {

const int kKeyFields = 10;

} // namespace

const char* VRKTReadCameraField(float* out, const char* text)
{
    if (!out || !text || *text == '\0' || *text == '\n') {
        return nullptr;
    }
    // A field can be as long as the longest line; a longer text keeps its first part.
    char field[VRKT_CAMERA_LINE];
    size_t n = 0;
    const char* p = text;
    while (*p != '\0' && *p != ',' && *p != '\n') {
        if (n + 1 < sizeof(field)) {
            field[n++] = *p;
        }
        ++p;
    }
    field[n] = '\0';
    *out = MirqFloatInRange(MirqDecimalValue(field));
    return p;
}

bool VRKTReadCameraKey(const char* line, const float* scale, VRKTCameraKey* key)
{
    float v[kKeyFields];
    const char* p = line;
    for (int i = 0; i < kKeyFields; ++i) {
        const char* end = VRKTReadCameraField(&v[i], p);
        if (!end) {
            return false;
        }
        // Never past the end of the line: a short last line would read what an earlier,
        // longer line left in the buffer.
        p = VRKTSkipSeparator(end);
    }
    key->fov = v[0];
    // Kept finite: the sum of two of the largest floats, or a small scale, overflows.
    for (int a = 0; a < 3; ++a) {
        key->eye[a] = MirqFloatInRange(v[1 + a] / scale[a]);
        key->up[a] = v[4 + a];
        key->lookAt[a] = MirqFloatInRange(key->eye[a] + v[7 + a] / scale[a]);
    }
    return true;
}

bool VRKTReadCameraTrack(const char* file, const float* scale, VRKTCameraKey** keys, int32_t* count)
{
    CMirqTextFile f(VRKT_CAMERA_LINE);
    if (!f.Open(file)) {
        return false;
    }
    int lines = f.CountLines();
    *keys = lines > 0 ? new VRKTCameraKey[lines]() : nullptr;
    // A line that does not read gives its key to the next line.
    int filled = 0;
    while (const char* line = f.NextLine()) {
        if (filled < lines && VRKTReadCameraKey(line, scale, &(*keys)[filled])) {
            ++filled;
        } else {
            f.SkipLine();
        }
    }
    // Only the keys read: a zeroed one would give the camera no view (fov 0, eye on the
    // look-at point, no up).
    *count = filled;
    return true;
}

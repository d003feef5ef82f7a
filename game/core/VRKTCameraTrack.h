// The background camera's track, read from a text table of one key a line, apart from the
// background that flies it.
#pragma once
#include <cstdint>

struct VRKTCameraKey {
    float fov;  // degrees
    float eye[3];
    float lookAt[3];
    float up[3];
};

const int VRKT_CAMERA_LINE = 1023;  // camera lines of up to 1022 characters

// The value of the number that starts the text, and where its field ends (the comma,
// newline or NUL after it); null when there is no number to read.
const char* VRKTReadCameraField(float* out, const char* text);
// One key from a line of ten numbers: field of view, eye, up, look-at offset from the eye.
// The eye and the offset are divided by the scale's three axes.
bool VRKTReadCameraKey(const char* line, const float* scale, VRKTCameraKey* key);
// The keys of a track file as a new array of one place for every line (null for an empty
// file); a line that does not read gives its place to the next line, and the count is of
// the keys read. False when the file cannot be opened, and then nothing is made.
bool VRKTReadCameraTrack(const char* file, const float* scale, VRKTCameraKey** keys, int32_t* count);

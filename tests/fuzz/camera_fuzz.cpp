// libFuzzer target: the background camera track's loader, at the scale the background
// reads it with.
#include "FuzzFile.h"
#include "VRKTCameraTrack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    const float scale[3] = { 1.0f, 1.0f, 1.0f };
    VRKTCameraKey* keys = nullptr;
    int32_t count = 0;
    if (VRKTReadCameraTrack(file.Path(), scale, &keys, &count)) {
        delete[] keys;
    }
    return 0;
}

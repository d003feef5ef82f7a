// libFuzzer target: the background camera track's loader, at the scale the background
// reads it with, and what it logs of the file (TableReport).
#include "FuzzFile.h"
#include "TableReport.h"
#include "VRKTCameraTrack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    const float scale[3] = { 1.0f, 1.0f, 1.0f };
    VRKTCameraKey* keys = nullptr;
    int32_t count = 0;
    TableReport report;
    if (VRKTReadCameraTrack(file.Path(), scale, &keys, &count)) {
        delete[] keys;
        report.Check(data, size, file.Path(), TableReport::Reads(data, size, VRKT_CAMERA_LINE), count);
    }
    return 0;
}

// libFuzzer target: the light track's loader, what it logs of the file (TableReport), then
// its blend at, between and around the frames of its keys.
#include "FuzzFile.h"
#include "TableReport.h"
#include "VRKTLightTrack.h"
#include "VRKTTableFile.h"

#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    CVRKTLightTrack track;
    {
        TableReport report;
        if (track.Load(file.Path()) != 0) {
            return 0;
        }
        report.Check(data, size, file.Path(), TableReport::Reads(data, size, VRKT_TABLE_LINE), track.GetKeyCount());
    }
    VRKTLightKey key;
    const int32_t edges[] = { INT_MIN, -1, 0, 1, 600, INT_MAX };
    for (int32_t frame : edges) {
        track.Interpolate(frame, &key);
    }
    // Each key's frame and its neighbours, read back through the blend itself.
    for (int i = 0; i < track.GetKeyCount() && i < 64; ++i) {
        for (int32_t frame = 0; frame < 3; ++frame) {
            track.Interpolate(frame * 1200, &key);
        }
        // The frame is kept apart: the first neighbour's blend writes the key over, and a
        // frame read from the file may be the int's largest.
        if (track.Interpolate(i, &key) && key.frame > INT_MIN && key.frame < INT_MAX) {
            int32_t at = key.frame;
            track.Interpolate(at - 1, &key);
            track.Interpolate(at + 1, &key);
        }
    }
    return 0;
}

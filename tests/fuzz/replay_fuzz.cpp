// libFuzzer target: a replay file read as playback reads it: the seed, then the previous
// and the current button word of each frame until a short read.
#include "FuzzFile.h"
#include "VRKTReplayFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    std::FILE* f = std::fopen(file.Path(), "rb");
    if (!f) {
        std::abort();
    }
    uint32_t seed = 1;
    bool seeded = VRKTReplayReadWord(f, &seed);
    size_t frames = 0;
    for (;;) {
        uint32_t previous = 1;
        uint32_t current = 1;
        bool whole = VRKTReplayReadWord(f, &previous);
        whole = VRKTReplayReadWord(f, &current) && whole;
        if (!whole) {
            break;
        }
        ++frames;
    }
    std::fclose(f);
    // Every whole frame is played and a short seed reads as 0.
    if (frames != (size >= 4 ? (size - 4) / 8 : 0) || (!seeded && seed != 0)) {
        std::abort();
    }
    return 0;
}

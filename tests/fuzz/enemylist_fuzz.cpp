// libFuzzer target: the enemy list's lines read from the file as the enemy pool reads them.
#include "FuzzFile.h"
#include "VRKTEnemyLine.h"
#include "VRKTTableFile.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    CMirqTextFile table(VRKT_TABLE_LINE);
    table.Open(file.Path());
    int64_t total = 0;
    while (const char* line = table.NextLine()) {
        VRKTEnemyLine parsed;
        VRKTParseEnemyLine(line, &parsed);
        // Every field is terminated within its buffer and the count stays in the pool.
        if (parsed.count < 0 || parsed.count > VRKT_ENEMY_PLACES ||
            std::strlen(parsed.model) >= sizeof(parsed.model) ||
            std::strlen(parsed.shader) >= sizeof(parsed.shader) ||
            std::strlen(parsed.texture) >= sizeof(parsed.texture)) {
            std::abort();
        }
        total += parsed.count;
    }
    return total < 0;
}

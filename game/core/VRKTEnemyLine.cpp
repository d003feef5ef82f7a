#include "VRKTEnemyLine.h"

#include "MirqTextCopy.h"
#include "VRKTTableFile.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the text up to the delimiter; false (and nothing copied) when the field would be
// empty or the delimiter is missing. *p moves past the delimiter.
bool ReadField(const char** p, char delimiter, char* out)
{
    const char* end = std::strchr(*p, delimiter);
    if (!end || end == *p) {
        return false;
    }
    MirqCopyCut(out, VRKT_ENEMY_TEXT, *p, static_cast<size_t>(end - *p));
    *p = end + 1;
    return true;
}

} // namespace

bool VRKTParseEnemyLine(const char* line, VRKTEnemyLine* out)
{
    std::memset(out, 0, sizeof(*out));
    const char* p = line;
    int32_t count = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Cut rather than overflow: no line can ask for more places than a pool holds.
        if (count < VRKT_ENEMY_PLACES) {
            count = std::min(count * 10 + (*p - '0'), VRKT_ENEMY_PLACES);
        }
    }
    out->count = count;
    p = VRKTSkipSeparator(p);
    return ReadField(&p, ',', out->model) && ReadField(&p, ',', out->shader) && ReadField(&p, '\n', out->texture);
}

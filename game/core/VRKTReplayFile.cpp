// The replay file's words, apart from the stage's step that records and plays them.
#include "VRKTReplayFile.h"

void VRKTReplayFileName(char* out, size_t size, const std::tm& t)
{
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions. A field wider than its
    // digit width makes the name longer, and snprintf cuts it at size.
    std::snprintf(out, size, ".\\replay\\VRKT_%04d%02d%02d%02d%02d%02d.rep", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

bool VRKTReplayWriteWord(std::FILE* file, uint32_t word)
{
    // The least significant byte comes first, whatever the host's byte order.
    unsigned char bytes[4] = {
        static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
        static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24),
    };
    return std::fwrite(bytes, 1, 4, file) == 4;
}

bool VRKTReplayReadWord(std::FILE* file, uint32_t* word)
{
    unsigned char bytes[4];
    // A partial word is thrown away, and the word is set to 0.
    if (std::fread(bytes, 1, 4, file) != 4) {
        *word = 0;
        return false;
    }
    *word = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

/*
 * Default environment pieces: whole-file reading through C stdio, writing to stdout, and character
 * lengths for single-byte text and Shift JIS.
 */
#include "xtal.h"

#include <cstdio>

namespace xtal {

bool FilesystemLib::ReadFile(const char* path, std::string& bytes)
{
    bytes.clear();
    if (!path || !path[0]) {
        return false;
    }
    FILE* fp = std::fopen(path, "rb");
    if (!fp) {
        return false;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), fp)) > 0) {
        bytes.append(buffer, n);
    }
    // fread returns 0 on an error as at end of file, so ferror tells them apart; bytes read before
    // an error stay in bytes.
    bool ok = !std::ferror(fp);
    std::fclose(fp);
    return ok;
}

void CStdioStdStreamLib::Write(const char* bytes, size_t size)
{
    std::fwrite(bytes, 1, size, stdout);
}

int ChCodeLib::CharLength(unsigned char) const
{
    return 1;
}

int SJISChCodeLib::CharLength(unsigned char lead) const
{
    if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) {
        return 2;
    }
    return 1;
}

} // namespace xtal

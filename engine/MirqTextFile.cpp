/*
 * Open resets the counters, logs a failed open at once and checks in binary mode whether the file
 * ends cut. NextLine and CountLines read lines and track the longest pass. SkipLine and
 * NothingUsed record what the loader rejected. Close reports once for each successful Open, using
 * those counters and the codes given at construction, then closes the handle.
 */
#include "MirqTextFile.h"

#include "MirqLog.h"
#include "MirqLogCodes.h"

#include <cstring>

const MirqTextFileCodes MirqDataFileCodes = {
    MIRQ_CODE_DATA_OPEN_FAILED,
    MIRQ_CODE_DATA_NO_LINE,
    MIRQ_CODE_DATA_LINE_SKIPPED,
    MIRQ_CODE_DATA_CUT,
};

namespace {

const char* const kContext = "CMirqTextFile";

void LogCode(int32_t code, const char* path)
{
    if (code != 0) {
        MirqLogCode(code, kContext, path);
    }
}

} // namespace

// m_line holds at least two chars, since an fgets size of 1 leaves room only for the NUL; m_path
// starts as an empty string, so GetPath never returns null.
CMirqTextFile::CMirqTextFile(int lineMax, const MirqTextFileCodes& codes)
    : m_codes(codes), m_file(nullptr), m_path(1, '\0'), m_line(lineMax > 1 ? lineMax : 2, '\0'), m_lines(0),
      m_pass(0), m_skipped(0), m_cut(false), m_nothingUsed(false), m_pending(false)
{
}

CMirqTextFile::~CMirqTextFile()
{
    Close();
}

bool CMirqTextFile::Open(const char* path)
{
    Close();
    m_lines = m_pass = m_skipped = 0;
    m_cut = m_nothingUsed = false;
    if (!path) {
        m_path.assign(1, '\0');
        LogCode(m_codes.openFailed, nullptr);
        return false;
    }
    m_path.assign(path, path + std::strlen(path) + 1);
    m_file = std::fopen(path, "r");
    if (!m_file) {
        LogCode(m_codes.openFailed, path);
        return false;
    }
    m_cut = EndsCut(path);
    m_pending = true;
    return true;
}

void CMirqTextFile::Close()
{
    if (m_pending) {
        m_pending = false;
        Report();
    }
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void CMirqTextFile::Report()
{
    // Nothing counts as usable when no line was read, when the loader said so, or when it skipped
    // as many lines as the longest pass saw: 5 lines with 5 skipped logs noLine, and 5 lines with
    // 2 skipped logs lineSkipped.
    bool none = m_lines == 0 || m_nothingUsed || m_skipped >= m_lines;
    if (none) {
        LogCode(m_codes.noLine, GetPath());
    } else if (m_skipped > 0) {
        LogCode(m_codes.lineSkipped, GetPath());
    }
    if (m_cut) {
        LogCode(m_codes.cut, GetPath());
    }
}

// The file's last byte, read as it is (no text-mode translation, whatever the reads make of
// it): a file that does not end in a line end was cut, however far the loader reads.
bool CMirqTextFile::EndsCut(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        return false;
    }
    bool cut = false;
    if (std::fseek(f, -1, SEEK_END) == 0) {
        int c = std::fgetc(f);
        cut = c != EOF && c != '\n';
    }
    std::fclose(f);
    return cut;
}

int CMirqTextFile::CountLines()
{
    if (!m_file) {
        return 0;
    }
    Rewind();
    while (NextLine()) {
    }
    int lines = m_pass;
    Rewind();
    return lines;
}

void CMirqTextFile::Rewind()
{
    if (m_file) {
        std::rewind(m_file);
    }
    m_pass = 0;
}

const char* CMirqTextFile::NextLine()
{
    if (!m_file || !std::fgets(m_line.data(), static_cast<int>(m_line.size()), m_file)) {
        return nullptr;
    }
    ++m_pass;
    // Lines are counted per pass, so CountLines followed by a full read leaves 5 for a 5-line
    // file, not 10.
    if (m_pass > m_lines) {
        m_lines = m_pass;
    }
    return m_line.data();
}

void CMirqTextFile::SkipLine()
{
    ++m_skipped;
}

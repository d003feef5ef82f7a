// A line-based data file read as the game's loaders read theirs: text mode, lines of at most
// a buffer's length (a longer line reads in pieces), often counted first and then read one
// by one. Every such file of the game folder is read through this class, so that what cannot
// be used is named in the log with the file: a file that does not open, one without a line
// the loader could use, lines it skipped, and a last line without its line end, which is
// where a cut file ends.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

// The messages a kind of file is reported with; a code of 0 reports nothing of that kind.
struct MirqTextFileCodes {
    int32_t openFailed;  // the file does not open
    int32_t noLine;      // no line, or none the loader could use
    int32_t lineSkipped; // some lines the loader could not use
    int32_t cut;         // the last line has no line end
};

// The game's tables and lists.
extern const MirqTextFileCodes MirqDataFileCodes;

const int MIRQ_TEXT_LINE = 1024;

class CMirqTextFile {
public:
    // Reads nothing until Open.
    explicit CMirqTextFile(int lineMax = MIRQ_TEXT_LINE, const MirqTextFileCodes& codes = MirqDataFileCodes);
    // Closes the file, and reports what Close has not yet.
    ~CMirqTextFile();

    // Opens the file in text mode; a file that does not open is logged at once.
    bool Open(const char* path);
    // Reports once what the reads found, then closes. A loader on a thread other than the
    // main one calls it under the lock it logs under.
    void Close();

    bool IsOpen() const { return m_file != nullptr; }
    // The number of lines; the next line read is the first again.
    int CountLines();
    // The next line with its line end, or null at the end.
    const char* NextLine();
    // The next line read is the first again.
    void Rewind();
    // The line read last could not be used; counted for the report.
    void SkipLine();
    // No line could be used, whatever SkipLine counted.
    void NothingUsed() { m_nothingUsed = true; }

    const char* GetPath() const { return m_path.data(); }

private:
    CMirqTextFile(const CMirqTextFile&) = delete;
    CMirqTextFile& operator=(const CMirqTextFile&) = delete;

    void Report();
    static bool EndsCut(const char* path);

    const MirqTextFileCodes m_codes;
    std::FILE* m_file;
    std::vector<char> m_path;
    std::vector<char> m_line;
    int m_lines;     // lines seen in the longest pass so far
    int m_pass;      // lines read since the last rewind
    int m_skipped;
    bool m_cut;      // the file does not end in a line end
    bool m_nothingUsed;
    bool m_pending;  // opened, not yet reported
};

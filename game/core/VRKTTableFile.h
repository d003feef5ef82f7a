// A stage table read as the stage's loaders read it: text mode, lines of up to 1023
// characters (a longer line reads as two), counted first and then read one by one.
#pragma once
#include <cstdio>

const int VRKT_TABLE_LINE = 1024;

class CVRKTTableFile {
public:
    explicit CVRKTTableFile(const char* path);
    ~CVRKTTableFile();

    bool IsOpen() const { return m_file != nullptr; }
    // The number of lines; the next line read is the first again.
    int CountLines();
    // The next line with its newline, or null at the end.
    const char* NextLine();
    // The next line read is the first again.
    void Rewind();

private:
    CVRKTTableFile(const CVRKTTableFile&) = delete;
    CVRKTTableFile& operator=(const CVRKTTableFile&) = delete;

    std::FILE* m_file;
    char m_line[VRKT_TABLE_LINE];
};

// Steps past the one separator after a field, but never past the end of the line.
inline const char* VRKTSkipSeparator(const char* p)
{
    return *p ? p + 1 : p;
}

/*
 * Reads a text file line by line into one fixed buffer, each read overwriting the last; CountLines
 * reads to the end and rewinds, so NextLine then starts again from the first line.
 */
#include "VRKTTableFile.h"

CVRKTTableFile::CVRKTTableFile(const char* path) : m_file(path ? std::fopen(path, "r") : nullptr)
{
    m_line[0] = '\0';
}

CVRKTTableFile::~CVRKTTableFile()
{
    if (m_file) {
        std::fclose(m_file);
    }
}

int CVRKTTableFile::CountLines()
{
    if (!m_file) {
        return 0;
    }
    int lines = 0;
    while (std::fgets(m_line, sizeof(m_line), m_file)) {
        ++lines;
    }
    Rewind();
    return lines;
}

void CVRKTTableFile::Rewind()
{
    if (m_file) {
        std::rewind(m_file);
    }
}

const char* CVRKTTableFile::NextLine()
{
    return m_file && std::fgets(m_line, sizeof(m_line), m_file) ? m_line : nullptr;
}

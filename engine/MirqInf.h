// An ini file held in memory: sections and key=value items, load and save.
//
// The file is held as it was read, every byte of it, and Save writes back every byte that
// no setter changed:
// - Load reads the bytes as they are: a line ends at CR LF, LF or a lone CR, however long it
//   is; a UTF-8 byte order mark at the start is skipped; any other byte, 0x1A too, is text.
//   Each line is kept with its own line end, and the mark with it. Comments, empty lines,
//   the text after a header's "]" and lines that fit no rule are kept as they stand.
// - An item is seen by the getters and the setters unless it holds a NUL byte or a key or a
//   value of 512 bytes or more; such an item is refused, and kept. There is no limit on
//   items or sections. Load's message tells the first refused item and the first line that
//   fits no rule, each with its line.
// - A file that is not text (it starts with a UTF-16 byte order mark, or NUL bytes stand on
//   more than one line) is not read: the object is left empty. Nor is a file that is there
//   but cannot be read. Save then writes nothing: such a file is never replaced.
// - After Load the current section is that of the last header, unless that section holds no
//   item: then it is the nearest section before it that does (a stray header at the end
//   does not hide the items above it). SelectSection makes current the section that holds
//   the most of a caller's keys, so that sections a player added before or after them do
//   not hide them.
// - A setter changes only the value bytes of the item the getters see: the first seen item
//   of the key in the current section. Without one it adds a line "key=value" after the
//   current section's last item (after its header when it has none), ending as the file's
//   first line ends (CR LF on Windows, LF elsewhere, in a file without one); after a last
//   line without a line end, that line takes one and the new line has none. An item of the
//   key in another section stays where it is. A key or value that such a line could not
//   hold (CR, LF or NUL, "=" in the key or "[" first, 512 bytes or more) is not set.
// - GetInt takes a decimal number of 32 bits; a number past them is no number (it is never
//   wrapped).
// - Save writes a temporary file beside the file (its name and ".tmp"), checks every write
//   and the close, then puts it in the file's place in one step. When anything fails (a
//   read-only file is not replaced either), the old file stays as it was, no temporary file
//   is left, and the message names the file that failed and says that the old one is kept.
// - HasItem tells a caller that writes settings back whether the file holds a key that a
//   getter could not read; the game then leaves that item as it is (VRKTWriteSettings).
#pragma once
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

const int MIRQ_INF_TEXT = 512;          // key and value, NUL included
const int MIRQ_INF_MESSAGE = 1024;

// One line of the file, where its bytes are in the held text: the line, then its line end.
struct MirqInfLine {
    size_t start;
    size_t length;       // without the line end
    uint8_t endLength;   // 2 CR LF, 1 LF or CR, 0 the last line without one
    bool held;           // an item the getters and setters see
    int32_t section;     // the section it stands in; a header's own
    int32_t keyLength;   // an item: the bytes before its first "="; -1 for any other line
};

class CMirqInf {
public:
    CMirqInf();
    ~CMirqInf();

    virtual bool Load(const char* fileName);
    virtual bool Save(const char* fileName);

    void Reset();
    bool GetInt(int32_t* out, const char* key);
    bool GetString(char* out, const char* key, size_t outSize = MIRQ_INF_TEXT);
    bool SetInt(const char* key, int32_t value);
    bool SetString(const char* key, const char* text);
    int ParseLine(const char* line);
    // True when any section holds an item of the key, a refused one too.
    bool HasItem(const char* key) const;
    // Makes current the section that holds seen items of the most of these keys (of
    // sections that hold as many, the last); when no section holds any, nothing changes.
    void SelectSection(const char* const* keys, int count);

    const char* GetMessageText() const { return m_message; }
    int GetEntryCount() const { return m_entryCount; }
    int GetSectionCount() const { return m_sectionCount; }
    int GetCurrentSection() const { return m_currentSection; }
    // The file Load last met could not be read as text, and Save leaves it alone.
    bool KeepsFile() const { return m_keepFile; }

protected:
    // Puts the written temporary file in the file's place in one step; a test stops here.
    virtual bool MoveIntoPlace(const char* tempName, const char* fileName);

private:
    CMirqInf(const CMirqInf&) = delete;
    CMirqInf& operator=(const CMirqInf&) = delete;

    enum LineResult { LineTaken, LineSkipped, LineError, LineTooLong, LineWithNul };

    LineResult TakeLine(size_t start, size_t length, uint8_t endLength);
    void SettleCurrentSection();
    bool WriteLines(FILE* fp) const;
    bool KeyIs(const MirqInfLine& line, const char* key, size_t keyLength) const;
    // The first seen item of the key in the current section; -1 when there is none.
    int Find(const char* key) const;
    bool SetValue(const char* key, const char* value);
    void AddLine(const char* key, const char* value);
    std::string LineEnd() const;
    // Puts a line's new bytes after the held text and the line on them.
    void Rewrite(MirqInfLine& line, const std::string& text, const std::string& end);

    std::string m_text;                // the bytes read, then each line a setter wrote
    std::vector<MirqInfLine> m_lines;  // in the file's order
    int32_t m_entryCount;              // the seen items
    int32_t m_sectionCount;            // 1 after Reset: the unnamed section before any header
    int32_t m_currentSection;
    char m_message[MIRQ_INF_MESSAGE];
    size_t m_markLength;               // the byte order mark before the first line
    bool m_keepFile;
};

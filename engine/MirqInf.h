// An ini file held in memory: sections and key=value items, load and save.
//
// A damaged file loses nothing that it held:
// - Load reads the bytes as they are: a line ends at CR LF, LF or a lone CR, however long it
//   is; a UTF-8 byte order mark at the start is skipped; any other byte, 0x1A and NUL too,
//   is text.
// - A line that the entries cannot hold is refused and kept as read: an item past the 128th,
//   an item with a NUL byte or a key or value of 512 characters or more, and a "[" line
//   without "]". No lookup or setter sees it; Save writes it back where it stood. Load's
//   message tells, with their lines, the first item past the 128th, the first other item it
//   refused and the first line it could not parse (a line it skips, and drops at the save).
// - Sections have no limit, and a section name is held whole.
// - After Load the current section is that of the last header, unless that section holds no
//   item: then it is the nearest section before it that does (a stray header at the end
//   does not hide the items above it).
// - A setter changes the item of the key in the current section, the one the getters see;
//   only when the current section has none does it move the first item of another section
//   into the current one.
// - Save writes a temporary file beside the file (its name and ".tmp"), checks every write
//   and the close, then puts it in the file's place in one step. When anything fails (a
//   read-only file is not replaced either), the old file stays as it was and no temporary
//   file is left.
// - HasItem tells a caller that writes settings back whether the file holds a key that a
//   getter could not read; the game then leaves that item as it is (VRKTWriteSettings).
#pragma once
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

const int MIRQ_INF_MAX_ITEMS = 128;
const int MIRQ_INF_TEXT = 512;          // key and value, NUL included
const int MIRQ_INF_MESSAGE = 1024;

struct MirqInfEntry {
    int32_t section;
    char key[MIRQ_INF_TEXT];
    char value[MIRQ_INF_TEXT];
};

// A line refused by the entries, written back as read.
struct MirqInfKeptLine {
    int32_t section;
    int32_t before;    // the entry that came next in the file (the entry count when read)
    bool item;         // an item, with its key; else a "[" line without "]"
    std::string key;
    std::string text;  // without its line end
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

    const char* GetMessageText() const { return m_message; }
    int GetEntryCount() const { return m_entryCount; }
    int GetSectionCount() const { return m_sectionCount; }
    int GetCurrentSection() const { return m_currentSection; }

protected:
    // Puts the written temporary file in the file's place in one step; a test stops here.
    virtual bool MoveIntoPlace(const char* tempName, const char* fileName);

private:
    CMirqInf(const CMirqInf&) = delete;
    CMirqInf& operator=(const CMirqInf&) = delete;

    enum LineResult { LineTaken, LineSkipped, LineError, LineFull, LineTooLong, LineWithNul };

    LineResult TakeLine(const char* text, size_t length, bool ended);
    LineResult TakeItem(const char* text, size_t keyLength, size_t length);
    void Keep(bool item, const char* text, size_t keyLength, size_t length);
    void SettleCurrentSection();
    bool WriteSections(FILE* fp) const;
    // The first entry of the key, in the current section or in any; -1 when there is none.
    int Find(const char* key, bool currentOnly) const;
    const MirqInfEntry* FindInCurrent(const char* key) const;
    bool SetValue(const char* key, const char* value);

    MirqInfEntry* m_entries;
    int32_t m_entryCount;
    int32_t m_sectionCount;
    int32_t m_currentSection;
    char m_message[MIRQ_INF_MESSAGE];
    std::vector<std::string> m_sectionNames;  // index 0, the unnamed section, stays empty
    std::vector<MirqInfKeptLine> m_kept;      // in the order read
};

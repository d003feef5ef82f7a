// An ini file held in memory: sections and key=value items, load and save.
#pragma once
#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

const int MIRQ_INF_MAX_ITEMS = 128;
const int MIRQ_INF_MAX_SECTIONS = 512;  // index 0 is the unnamed section
const int MIRQ_INF_TEXT = 512;          // key, value and section name, NUL included
const int MIRQ_INF_MESSAGE = 1024;
const int MIRQ_INF_LINE = 1023;         // a line is read in pieces of at most 1022 characters

struct MirqInfEntry {
    int32_t section;
    char key[MIRQ_INF_TEXT];
    char value[MIRQ_INF_TEXT];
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

    const char* GetMessageText() const { return m_message; }
    int GetEntryCount() const { return m_entryCount; }
    int GetSectionCount() const { return m_sectionCount; }
    int GetCurrentSection() const { return m_currentSection; }

private:
    CMirqInf(const CMirqInf&) = delete;
    CMirqInf& operator=(const CMirqInf&) = delete;

    const MirqInfEntry* FindInCurrent(const char* key) const;
    bool SetValue(const char* key, const char* value);
    // False when the entries are full and the item is only kept for Save.
    bool TakeItem(const char* line, const char* equal);

    MirqInfEntry* m_entries;
    int32_t m_entryCount;
    int32_t m_sectionCount;
    int32_t m_currentSection;
    char m_message[MIRQ_INF_MESSAGE];
    char m_sectionNames[MIRQ_INF_MAX_SECTIONS][MIRQ_INF_TEXT];
    // Items read past the 128 the entries hold, as "key=value" lines by section: no
    // lookup or setter sees them, but Save writes them back, so that a file written over
    // the one read keeps them.
    std::vector<std::string> m_unheld;
};

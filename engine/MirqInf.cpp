#include "MirqInf.h"

#include "MirqTextCopy.h"

#include <cstdio>
#include <cstring>

CMirqInf::CMirqInf()
{
    m_entries = new MirqInfEntry[MIRQ_INF_MAX_ITEMS];
    std::memset(m_message, 0, sizeof(m_message));
    std::memset(m_sectionNames, 0, sizeof(m_sectionNames));
    Reset();
}

CMirqInf::~CMirqInf()
{
    delete[] m_entries;
}

void CMirqInf::Reset()
{
    std::memset(m_entries, 0, sizeof(MirqInfEntry) * MIRQ_INF_MAX_ITEMS);
    m_entryCount = 0;
    m_sectionCount = 1;
    m_currentSection = 0;
    m_unheld.clear();
}

bool CMirqInf::TakeItem(const char* line, const char* equal)
{
    MirqInfEntry e = {};
    e.section = m_currentSection;
    MirqCopyCut(e.key, MIRQ_INF_TEXT, line, equal - line);
    const char* value = equal + 1;
    MirqCopyCut(e.value, MIRQ_INF_TEXT, value, std::strcspn(value, "\n"));
    if (m_entryCount < MIRQ_INF_MAX_ITEMS) {
        m_entries[m_entryCount++] = e;
        return true;
    }
    if (m_unheld.size() <= static_cast<size_t>(e.section)) {
        m_unheld.resize(e.section + 1);
    }
    m_unheld[e.section].append(e.key).append("=").append(e.value).append("\n");
    return false;
}

int CMirqInf::ParseLine(const char* line)
{
    if (!line) {
        return -1;
    }
    if (line[0] == '[') {
        const char* close = std::strchr(line, ']');
        if (!close) {
            return 1;
        }
        if (m_sectionCount >= MIRQ_INF_MAX_SECTIONS) {
            return 1;  // no room for another named section
        }
        MirqCopyCut(m_sectionNames[m_sectionCount], MIRQ_INF_TEXT, line + 1, close - (line + 1));
        m_currentSection = m_sectionCount;
        ++m_sectionCount;
        return 0;
    }
    const char* equal = std::strchr(line, '=');
    if (equal) {
        return TakeItem(line, equal) ? 0 : 1;  // past the entries the item is only kept for Save
    }
    if (line[0] == '\n') {
        return 1;
    }
    if (line[0] == ';') {
        return 0;
    }
    return -1;
}

bool CMirqInf::Load(const char* fileName)
{
    FILE* fp = std::fopen(fileName, "rt");
    if (!fp) {
        std::snprintf(m_message, sizeof(m_message), "ファイル[%s]が開けません。", fileName);
        return false;
    }
    Reset();
    // Every line is read, so that a save afterwards keeps every item: a line that cannot
    // be parsed is skipped. The first such line and the first item past the entries are
    // told.
    char parseMessage[MIRQ_INF_MESSAGE] = "";
    char unheldMessage[MIRQ_INF_MESSAGE] = "";
    char line[MIRQ_INF_LINE];
    int number = 0;
    while (std::fgets(line, sizeof(line), fp)) {
        number += number < INT32_MAX ? 1 : 0;
        int result = ParseLine(line);
        char numberText[16];
        std::snprintf(numberText, sizeof(numberText), "%d", number);
        if (result < 0 && parseMessage[0] == '\0') {
            std::snprintf(parseMessage, sizeof(parseMessage), "ファイル[%s]を解析出来ません。。%s行目:%s", fileName,
                          numberText, line);
        } else if (unheldMessage[0] == '\0' && !m_unheld.empty()) {
            std::snprintf(unheldMessage, sizeof(unheldMessage),
                          "ファイル[%s]のアイテムが%d個を超えています。%s行目以降のアイテムは使われず、そのまま保存されます。",
                          fileName, MIRQ_INF_MAX_ITEMS, numberText);
        }
    }
    std::fclose(fp);
    if (parseMessage[0] == '\0' && unheldMessage[0] == '\0') {
        return true;
    }
    // The short message first: the parse message, with its line, may fill the text.
    MirqCopyBounded(m_message, sizeof(m_message), unheldMessage);
    size_t told = std::strlen(m_message);
    MirqCopyBounded(m_message + told, sizeof(m_message) - told, parseMessage);
    return false;
}

bool CMirqInf::Save(const char* fileName)
{
    FILE* fp = std::fopen(fileName, "w");
    if (!fp) {
        std::snprintf(m_message, sizeof(m_message), "ファイル[%s]が開けません。", fileName);
        return false;
    }
    for (int i = 0; i < m_sectionCount; ++i) {
        if (i > 0) {
            std::fprintf(fp, "[%s]\n", m_sectionNames[i]);
        }
        for (int j = 0; j < m_entryCount; ++j) {
            if (m_entries[j].section == i) {
                std::fprintf(fp, "%s=%s\n", m_entries[j].key, m_entries[j].value);
            }
        }
        if (static_cast<size_t>(i) < m_unheld.size()) {
            std::fputs(m_unheld[i].c_str(), fp);
        }
    }
    std::fclose(fp);
    return true;
}

const MirqInfEntry* CMirqInf::FindInCurrent(const char* key) const
{
    for (int i = 0; i < m_entryCount; ++i) {
        if (m_entries[i].section == m_currentSection && std::strcmp(m_entries[i].key, key) == 0) {
            return &m_entries[i];
        }
    }
    return nullptr;
}

bool CMirqInf::GetInt(int32_t* out, const char* key)
{
    const MirqInfEntry* e = FindInCurrent(key);
    if (!e) {
        std::snprintf(m_message, sizeof(m_message), "アイテム[%s]が読み込めませんでした。", key);
        return false;
    }
    const char* p = e->value;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    // Unsigned arithmetic: values that do not fit in 32 bits wrap instead of overflowing.
    uint32_t v = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') {
            std::snprintf(m_message, sizeof(m_message), "アイテム[%s]は数字以外の文字が使用されています。", key);
            return false;
        }
        v = v * 10u + static_cast<uint32_t>(*p - '0');
    }
    if (negative) {
        v = 0u - v;
    }
    *out = static_cast<int32_t>(v);
    return true;
}

bool CMirqInf::GetString(char* out, const char* key, size_t outSize)
{
    const MirqInfEntry* e = FindInCurrent(key);
    if (!e) {
        std::snprintf(m_message, sizeof(m_message), "アイテム[%s]が読み込めませんでした。", key);
        return false;
    }
    if (outSize > 0) {
        MirqCopyBounded(out, outSize, e->value);
    }
    return true;
}

bool CMirqInf::SetValue(const char* key, const char* value)
{
    for (int i = 0; i < m_entryCount; ++i) {
        if (std::strcmp(m_entries[i].key, key) == 0) {
            MirqCopyBounded(m_entries[i].value, MIRQ_INF_TEXT, value);
            m_entries[i].section = m_currentSection;
            return true;
        }
    }
    if (m_entryCount >= MIRQ_INF_MAX_ITEMS) {
        return false;  // full: the item is refused
    }
    MirqInfEntry& e = m_entries[m_entryCount];
    e.section = m_currentSection;
    MirqCopyBounded(e.key, MIRQ_INF_TEXT, key);
    MirqCopyBounded(e.value, MIRQ_INF_TEXT, value);
    ++m_entryCount;
    return false;
}

bool CMirqInf::SetInt(const char* key, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return SetValue(key, text);
}

bool CMirqInf::SetString(const char* key, const char* text)
{
    return SetValue(key, text ? text : "");
}

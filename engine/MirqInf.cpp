#include "MirqInf.h"

#include "MirqTextCopy.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// The whole file as bytes; false when it cannot be opened or read.
bool ReadBytes(const char* fileName, std::string* bytes)
{
    FILE* fp = std::fopen(fileName, "rb");
    if (!fp) {
        return false;
    }
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), fp)) > 0) {
        bytes->append(block, n);
    }
    bool read = !std::ferror(fp);
    std::fclose(fp);
    return read;
}

bool Put(FILE* fp, const char* text, size_t length)
{
    return std::fwrite(text, 1, length, fp) == length;
}

bool PutLine(FILE* fp, const std::string& text)
{
    return Put(fp, text.data(), text.size()) && Put(fp, "\n", 1);
}

// The written bytes reach the disk before the file takes the old one's place.
bool FlushToDisk(FILE* fp)
{
#ifdef _WIN32
    return _commit(_fileno(fp)) == 0;
#else
    return fsync(fileno(fp)) == 0;
#endif
}

} // namespace

CMirqInf::CMirqInf()
{
    m_entries = new MirqInfEntry[MIRQ_INF_MAX_ITEMS];
    std::memset(m_message, 0, sizeof(m_message));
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
    m_sectionNames.assign(1, std::string());
    m_kept.clear();
}

void CMirqInf::Keep(bool item, const char* text, size_t keyLength, size_t length)
{
    MirqInfKeptLine line;
    line.section = m_currentSection;
    line.before = m_entryCount;
    line.item = item;
    line.key.assign(text, item ? keyLength : 0);
    line.text.assign(text, length);
    m_kept.push_back(line);
}

CMirqInf::LineResult CMirqInf::TakeItem(const char* text, size_t keyLength, size_t length)
{
    size_t valueLength = length - keyLength - 1;
    LineResult result = LineTaken;
    if (std::memchr(text, '\0', length)) {
        result = LineWithNul;
    } else if (keyLength >= MIRQ_INF_TEXT || valueLength >= MIRQ_INF_TEXT) {
        result = LineTooLong;
    } else if (m_entryCount >= MIRQ_INF_MAX_ITEMS) {
        result = LineFull;
    }
    if (result != LineTaken) {
        Keep(true, text, keyLength, length);
        return result;
    }
    MirqInfEntry& e = m_entries[m_entryCount++];
    e.section = m_currentSection;
    MirqCopyCut(e.key, MIRQ_INF_TEXT, text, keyLength);
    MirqCopyCut(e.value, MIRQ_INF_TEXT, text + keyLength + 1, valueLength);
    return LineTaken;
}

// One line without its line end; ended tells whether it had one.
CMirqInf::LineResult CMirqInf::TakeLine(const char* text, size_t length, bool ended)
{
    if (length > 0 && text[0] == '[') {
        const char* close = static_cast<const char*>(std::memchr(text, ']', length));
        if (!close) {
            Keep(false, text, 0, length);  // skipped, as the grammar has it, but written back
            return LineSkipped;
        }
        m_sectionNames.emplace_back(text + 1, close - (text + 1));
        m_currentSection = m_sectionCount;
        ++m_sectionCount;
        return LineTaken;
    }
    const char* equal = static_cast<const char*>(std::memchr(text, '=', length));
    if (equal) {
        return TakeItem(text, equal - text, length);
    }
    if (length == 0) {
        return ended ? LineSkipped : LineError;
    }
    if (text[0] == ';') {
        return LineTaken;
    }
    return LineError;
}

int CMirqInf::ParseLine(const char* line)
{
    if (!line) {
        return -1;
    }
    size_t length = std::strcspn(line, "\n");
    switch (TakeLine(line, length, line[length] == '\n')) {
    case LineTaken:
        return 0;
    case LineError:
        return -1;
    default:
        return 1;  // skipped, or refused and only kept for Save
    }
}

void CMirqInf::SettleCurrentSection()
{
    std::vector<bool> held(m_sectionCount, false);
    for (int i = 0; i < m_entryCount; ++i) {
        held[m_entries[i].section] = true;
    }
    for (const MirqInfKeptLine& line : m_kept) {
        if (line.item) {
            held[line.section] = true;
        }
    }
    for (int s = m_currentSection; s >= 0; --s) {
        if (held[s]) {
            m_currentSection = s;
            return;
        }
    }
}

bool CMirqInf::Load(const char* fileName)
{
    std::string bytes;
    if (!ReadBytes(fileName, &bytes)) {
        std::snprintf(m_message, sizeof(m_message), "ファイル[%s]が開けません。", fileName);
        return false;
    }
    Reset();
    // Every line is read, so that a save afterwards keeps every item: a line that cannot be
    // parsed is skipped. The first such line, the first item past the entries and the first
    // item too long or with a NUL byte are told.
    char parseMessage[MIRQ_INF_MESSAGE] = "";
    char fullMessage[MIRQ_INF_MESSAGE] = "";
    char refusedMessage[MIRQ_INF_MESSAGE] = "";
    size_t at = bytes.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    int number = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", at);
        bool ended = end != std::string::npos;
        if (!ended) {
            end = bytes.size();
        }
        size_t next = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        number += number < INT32_MAX ? 1 : 0;
        LineResult result = TakeLine(bytes.data() + at, end - at, ended);
        char numberText[16];
        std::snprintf(numberText, sizeof(numberText), "%d", number);
        if (result == LineError && parseMessage[0] == '\0') {
            std::string line = bytes.substr(at, end - at) + (ended ? "\n" : "");
            std::snprintf(parseMessage, sizeof(parseMessage), "ファイル[%s]を解析出来ません。。%s行目:%s", fileName,
                          numberText, line.c_str());
        } else if (result == LineFull && fullMessage[0] == '\0') {
            std::snprintf(fullMessage, sizeof(fullMessage),
                          "ファイル[%s]のアイテムが%d個を超えています。%s行目以降のアイテムは使われず、そのまま保存されます。",
                          fileName, MIRQ_INF_MAX_ITEMS, numberText);
        } else if ((result == LineTooLong || result == LineWithNul) && refusedMessage[0] == '\0') {
            if (result == LineTooLong) {
                std::snprintf(refusedMessage, sizeof(refusedMessage),
                              "ファイル[%s]の%s行目のアイテムは%d文字を超えています。使われず、そのまま保存されます。",
                              fileName, numberText, MIRQ_INF_TEXT - 1);
            } else {
                std::snprintf(refusedMessage, sizeof(refusedMessage),
                              "ファイル[%s]の%s行目のアイテムはNUL文字を含んでいます。使われず、そのまま保存されます。",
                              fileName, numberText);
            }
        }
        at = next;
    }
    SettleCurrentSection();
    if (parseMessage[0] == '\0' && fullMessage[0] == '\0' && refusedMessage[0] == '\0') {
        return true;
    }
    // The short messages first: the parse message, with its line, may fill the text.
    MirqCopyBounded(m_message, sizeof(m_message), fullMessage);
    for (const char* more : { refusedMessage, parseMessage }) {
        size_t told = std::strlen(m_message);
        MirqCopyBounded(m_message + told, sizeof(m_message) - told, more);
    }
    return false;
}

bool CMirqInf::WriteSections(FILE* fp) const
{
    // The kept lines of each section, in the order read.
    std::vector<std::vector<const MirqInfKeptLine*>> kept(m_sectionCount);
    for (const MirqInfKeptLine& line : m_kept) {
        kept[line.section].push_back(&line);
    }
    for (int i = 0; i < m_sectionCount; ++i) {
        if (i > 0 && !(Put(fp, "[", 1) && Put(fp, m_sectionNames[i].data(), m_sectionNames[i].size()) &&
                       Put(fp, "]\n", 2))) {
            return false;
        }
        size_t k = 0;
        for (int j = 0; j <= m_entryCount; ++j) {
            // A kept line goes before the entry that came next in the file.
            for (; k < kept[i].size() && kept[i][k]->before <= j; ++k) {
                if (!PutLine(fp, kept[i][k]->text)) {
                    return false;
                }
            }
            if (j < m_entryCount && m_entries[j].section == i) {
                const MirqInfEntry& e = m_entries[j];
                if (!(Put(fp, e.key, std::strlen(e.key)) && Put(fp, "=", 1) &&
                      Put(fp, e.value, std::strlen(e.value)) && Put(fp, "\n", 1))) {
                    return false;
                }
            }
        }
    }
    return true;
}

bool CMirqInf::MoveIntoPlace(const char* tempName, const char* fileName)
{
#ifdef _WIN32
    // A read-only file stays as it is: Windows refuses to replace it, and so does the game
    // under Wine, which would replace it.
    DWORD attributes = GetFileAttributesA(fileName);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return false;
    }
    return MoveFileExA(tempName, fileName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(tempName, fileName) == 0;
#endif
}

bool CMirqInf::Save(const char* fileName)
{
    std::string tempName = std::string(fileName) + ".tmp";
    FILE* fp = std::fopen(tempName.c_str(), "w");
    if (!fp) {
        std::snprintf(m_message, sizeof(m_message), "ファイル[%s]が開けません。", fileName);
        return false;
    }
    bool written = WriteSections(fp);
    written = std::fflush(fp) == 0 && written;
    written = FlushToDisk(fp) && written;
    written = !std::ferror(fp) && written;
    written = std::fclose(fp) == 0 && written;
    if (!written || !MoveIntoPlace(tempName.c_str(), fileName)) {
        std::remove(tempName.c_str());
        std::snprintf(m_message, sizeof(m_message), "ファイル[%s]に書き込めません。元のファイルはそのままです。",
                      fileName);
        return false;
    }
    return true;
}

bool CMirqInf::HasItem(const char* key) const
{
    if (Find(key, false) >= 0) {
        return true;
    }
    for (const MirqInfKeptLine& line : m_kept) {
        if (line.item && line.key == key) {
            return true;
        }
    }
    return false;
}

int CMirqInf::Find(const char* key, bool currentOnly) const
{
    for (int i = 0; i < m_entryCount; ++i) {
        if ((!currentOnly || m_entries[i].section == m_currentSection) && std::strcmp(m_entries[i].key, key) == 0) {
            return i;
        }
    }
    return -1;
}

const MirqInfEntry* CMirqInf::FindInCurrent(const char* key) const
{
    int i = Find(key, true);
    return i >= 0 ? &m_entries[i] : nullptr;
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
    // The current section's item first: the one the getters read.
    int i = Find(key, true);
    if (i < 0) {
        i = Find(key, false);
    }
    if (i >= 0) {
        MirqCopyBounded(m_entries[i].value, MIRQ_INF_TEXT, value);
        m_entries[i].section = m_currentSection;
        return true;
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

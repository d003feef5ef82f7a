/*
 * Keeps an ini file as its raw bytes plus a vector of line records that point into them by offset,
 * so Save can write untouched bytes back in runs. Load splits the bytes at CR LF, LF or CR and
 * hands each line to TakeLine, which classifies it, numbers sections, counts items and records its
 * place; SettleCurrentSection then picks the current section. Getters and setters go through Find,
 * which sees only held items of the current section. A setter never edits bytes in place: Rewrite
 * appends the new bytes and repoints the record, and AddLine inserts a new record. Save writes a
 * temporary file with WriteLines and moves it over the original.
 */
#include "MirqInf.h"

#include "MirqTextCopy.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

#ifdef _WIN32
const char kNewFileLineEnd[] = "\r\n";
#else
const char kNewFileLineEnd[] = "\n";
#endif

// Only FileUnreadable sets m_keepFile in Load, so Save can still create a file that was missing.
enum ReadResult { FileRead, FileMissing, FileUnreadable };

// The whole file as bytes.
ReadResult ReadBytes(const char* fileName, std::string* bytes)
{
    FILE* fp = std::fopen(fileName, "rb");
    if (!fp) {
        // fopen's errno decides: no such file, or a path part that is not a directory, counts as
        // missing; any other cause, such as denied permission, as unreadable.
        return errno == ENOENT || errno == ENOTDIR ? FileMissing : FileUnreadable;
    }
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), fp)) > 0) {
        bytes->append(block, n);
    }
    bool read = !std::ferror(fp);
    std::fclose(fp);
    return read ? FileRead : FileUnreadable;
}

// Text in another encoding, as its byte order mark tells (UTF-32 LE starts the same).
bool StartsAsUtf16(const std::string& bytes)
{
    return bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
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

// A key and a value that one line "key=value" holds, as Load reads it back seen.
bool Writable(const char* key, const char* value)
{
    size_t keyLength = std::strlen(key);
    size_t valueLength = std::strlen(value);
    // Mirrors what TakeLine accepts as a held item: lengths under MIRQ_INF_TEXT, no leading '['
    // that would read back as a header, and no '=' in the key that would move the split. An empty
    // key passes and reads back with key length 0.
    return keyLength < MIRQ_INF_TEXT && valueLength < MIRQ_INF_TEXT && key[0] != '[' &&
           std::strpbrk(key, "=\r\n") == nullptr && std::strpbrk(value, "\r\n") == nullptr;
}

} // namespace

CMirqInf::CMirqInf()
{
    // Reset leaves m_message alone, so it is cleared once here and afterwards only overwritten by
    // the next message.
    std::memset(m_message, 0, sizeof(m_message));
    Reset();
}

CMirqInf::~CMirqInf()
{
}

void CMirqInf::Reset()
{
    m_text.clear();
    m_lines.clear();
    m_entryCount = 0;
    // Section 0 is the unnamed part before the first header, so it exists even in an empty object;
    // headers are numbered from 1.
    m_sectionCount = 1;
    m_currentSection = 0;
    m_markLength = 0;
    m_keepFile = false;
}

// One line: its bytes from start in the held text, without its line end.
CMirqInf::LineResult CMirqInf::TakeLine(size_t start, size_t length, uint8_t endLength)
{
    const char* text = m_text.data() + start;
    // keyLength starts at -1 and is set for every line holding '=', refused items too; HasItem and
    // SettleCurrentSection see those, while Find skips them through held.
    MirqInfLine line = { start, length, endLength, false, m_currentSection, -1 };
    LineResult result = LineTaken;
    const char* equal = static_cast<const char*>(std::memchr(text, '=', length));
    // The header test comes first, so '[a=b' without ']' is a skipped line, not an item. After two
    // headers m_sectionCount is 3, so a third header opens section 3.
    if (length > 0 && text[0] == '[') {
        const char* close = static_cast<const char*>(std::memchr(text, ']', length));
        if (close) {
            m_currentSection = m_sectionCount++;
            line.section = m_currentSection;
        } else {
            result = LineSkipped;
        }
    } else if (equal) {
        line.keyLength = static_cast<int32_t>(equal - text);
        if (std::memchr(text, '\0', length)) {
            result = LineWithNul;
        } else if (equal - text >= MIRQ_INF_TEXT || length - (equal - text) - 1 >= MIRQ_INF_TEXT) {
            result = LineTooLong;
        } else {
            line.held = true;
            ++m_entryCount;
        }
    } else if (length == 0) {
        // An empty line without a line end only comes from ParseLine with an empty string, since
        // Load stops once all bytes are used.
        result = endLength > 0 ? LineSkipped : LineError;
    } else if (text[0] != ';') {
        result = LineError;
    }
    // Every line is pushed whatever its result, so Save writes comments, errors and refused items
    // back unchanged.
    m_lines.push_back(line);
    return result;
}

int CMirqInf::ParseLine(const char* line)
{
    if (!line) {
        return -1;
    }
    // Text up to the first LF is one line; a CR before it stays in the line's bytes, and text
    // after the LF is ignored.
    size_t length = std::strcspn(line, "\n");
    size_t start = m_text.size();
    uint8_t endLength = line[length] == '\n' ? 1 : 0;
    m_text.append(line, length + endLength);
    switch (TakeLine(start, length, endLength)) {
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
    // Example: items in section 1, then a bare header opening section 2, leave section 1 current;
    // when no section holds an item, the current section is left unchanged.
    std::vector<bool> held(m_sectionCount, false);
    for (const MirqInfLine& line : m_lines) {
        if (line.keyLength >= 0) {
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
    // On a failed read the object is not reset: the lines held before stay, and only m_keepFile
    // and the message change.
    ReadResult read = ReadBytes(fileName, &bytes);
    if (read != FileRead) {
        // A file that is there but cannot be read is not replaced by what the object holds.
        m_keepFile = read == FileUnreadable;
        std::snprintf(m_message, sizeof(m_message), "ファイル[%s]が開けません。", fileName);
        return false;
    }
    Reset();
    // The read bytes become the held text; records hold offsets into it, so it may only be
    // appended to afterwards.
    m_text.swap(bytes);
    // Every line is read and kept. The first line that fits no rule and the first item too
    // long or with a NUL byte are told.
    char parseMessage[MIRQ_INF_MESSAGE] = "";
    char refusedMessage[MIRQ_INF_MESSAGE] = "";
    // The mark stays in m_text ahead of the first line; WriteLines begins its first run at offset
    // 0, so the mark is written back with that line.
    m_markLength = m_text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    bool text = !StartsAsUtf16(m_text);
    size_t at = text ? m_markLength : m_text.size();
    int number = 0;
    int linesWithNul = 0;
    while (at < m_text.size()) {
        size_t end = m_text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            end = m_text.size();
        }
        // Example: in 'a=1\r\nb=2' the first line has start 0, length 3 and end length 2, so the
        // next starts at 5 and, ending with the bytes, has end length 0.
        uint8_t endLength = end == m_text.size() ? 0 : m_text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        number += number < INT32_MAX ? 1 : 0;
        LineResult result = TakeLine(at, end - at, endLength);
        // Counted apart from TakeLine's result, so NUL lines without '=' also count toward the
        // text test below.
        linesWithNul += std::memchr(m_text.data() + at, '\0', end - at) ? 1 : 0;
        char numberText[16];
        std::snprintf(numberText, sizeof(numberText), "%d", number);
        if (result == LineError && parseMessage[0] == '\0') {
            std::string line = m_text.substr(at, end - at) + (endLength > 0 ? "\n" : "");
            std::snprintf(parseMessage, sizeof(parseMessage), "ファイル[%s]を解析出来ません。。%s行目:%s", fileName,
                          numberText, line.c_str());
        } else if (result == LineTooLong && refusedMessage[0] == '\0') {
            std::snprintf(refusedMessage, sizeof(refusedMessage),
                          "ファイル[%s]の%s行目のアイテムは%d文字を超えています。使われず、そのまま保存されます。",
                          fileName, numberText, MIRQ_INF_TEXT - 1);
        } else if (result == LineWithNul && refusedMessage[0] == '\0') {
            std::snprintf(refusedMessage, sizeof(refusedMessage),
                          "ファイル[%s]の%s行目のアイテムはNUL文字を含んでいます。使われず、そのまま保存されます。",
                          fileName, numberText);
        }
        at = end + endLength;
    }
    // NULs on more than one line are no damage to a line but another encoding (UTF-16
    // without its mark): the lines read mean nothing.
    if (!text || linesWithNul > 1) {
        Reset();
        m_keepFile = true;
        std::snprintf(m_message, sizeof(m_message),
                      "ファイル[%s]はテキストではありません（UTF-16か、NUL文字が複数の行にあります）。使われず、保存もされません。",
                      fileName);
        return false;
    }
    // Runs also when lines were refused or unparsed, so the object stays usable though Load
    // returns false.
    SettleCurrentSection();
    if (parseMessage[0] == '\0' && refusedMessage[0] == '\0') {
        return true;
    }
    // The short message first: the parse message, with its line, may fill the text.
    MirqCopyBounded(m_message, sizeof(m_message), refusedMessage);
    size_t told = std::strlen(m_message);
    MirqCopyBounded(m_message + told, sizeof(m_message) - told, parseMessage);
    return false;
}

void CMirqInf::SelectSection(const char* const* keys, int count)
{
    // For each section, the keys it holds a seen item of, each counted once.
    std::vector<int> held(m_sectionCount, 0);
    std::vector<int> lastKey(m_sectionCount, -1);
    for (int k = 0; k < count; ++k) {
        size_t keyLength = std::strlen(keys[k]);
        for (const MirqInfLine& line : m_lines) {
            // lastKey keeps the last key index counted per section, so several items of one key in
            // a section add only once.
            if (line.held && lastKey[line.section] != k && KeyIs(line, keys[k], keyLength)) {
                lastKey[line.section] = k;
                ++held[line.section];
            }
        }
    }
    int best = -1;
    for (int s = 0; s < m_sectionCount; ++s) {
        // With '>=' a later section wins a tie: sections 1 and 3 each holding both keys give
        // section 3.
        if (held[s] > 0 && (best < 0 || held[s] >= held[best])) {
            best = s;
        }
    }
    if (best >= 0) {
        m_currentSection = best;
    }
}

bool CMirqInf::WriteLines(FILE* fp) const
{
    // Lines that follow each other in the held text are written in one piece.
    size_t from = 0;
    size_t to = m_markLength;
    for (const MirqInfLine& line : m_lines) {
        // A gap means Rewrite moved the line's bytes to the end of m_text. Example: lines at 0-5
        // and 5-10 and a rewritten one at 40-48 are written as 0-10, then 40-48.
        if (line.start != to) {
            if (std::fwrite(m_text.data() + from, 1, to - from, fp) != to - from) {
                return false;
            }
            from = line.start;
        }
        to = line.start + line.length + line.endLength;
    }
    return std::fwrite(m_text.data() + from, 1, to - from, fp) == to - from;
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
    if (m_keepFile) {
        std::snprintf(m_message, sizeof(m_message),
                      "ファイル[%s]は読めなかったので書き込みません。元のファイルはそのままです。", fileName);
        return false;
    }
    std::string tempName = std::string(fileName) + ".tmp";
    FILE* fp = std::fopen(tempName.c_str(), "wb");
    if (!fp) {
        std::snprintf(m_message, sizeof(m_message), "ファイル[%s]が開けません。元のファイル[%s]はそのままです。",
                      tempName.c_str(), fileName);
        return false;
    }
    // written stays on the right of each '&&', so every step runs after an earlier failure and
    // fclose always closes the handle.
    bool written = WriteLines(fp);
    written = std::fflush(fp) == 0 && written;
    written = FlushToDisk(fp) && written;
    written = !std::ferror(fp) && written;
    written = std::fclose(fp) == 0 && written;
    if (!written) {
        std::remove(tempName.c_str());
        std::snprintf(m_message, sizeof(m_message), "ファイル[%s]に書き込めません。元のファイル[%s]はそのままです。",
                      tempName.c_str(), fileName);
        return false;
    }
    // Reached only after the bytes were flushed to disk, so a failure before the move leaves the
    // old file whole.
    if (!MoveIntoPlace(tempName.c_str(), fileName)) {
        std::remove(tempName.c_str());
        std::snprintf(m_message, sizeof(m_message),
                      "ファイル[%s]をファイル[%s]で置き換えられません。元のファイルはそのままです。", fileName,
                      tempName.c_str());
        return false;
    }
    return true;
}

bool CMirqInf::KeyIs(const MirqInfLine& line, const char* key, size_t keyLength) const
{
    return line.keyLength == static_cast<int32_t>(keyLength) &&
           std::memcmp(m_text.data() + line.start, key, keyLength) == 0;
}

bool CMirqInf::HasItem(const char* key) const
{
    // Only keyLength is checked, not held or section, so refused items and other sections count.
    size_t keyLength = std::strlen(key);
    for (const MirqInfLine& line : m_lines) {
        if (KeyIs(line, key, keyLength)) {
            return true;
        }
    }
    return false;
}

int CMirqInf::Find(const char* key) const
{
    size_t keyLength = std::strlen(key);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const MirqInfLine& line = m_lines[i];
        // Of duplicate keys in one section the first wins, and it is the one a setter rewrites.
        if (line.held && line.section == m_currentSection && KeyIs(line, key, keyLength)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CMirqInf::GetInt(int32_t* out, const char* key)
{
    char value[MIRQ_INF_TEXT];
    if (!GetString(value, key)) {
        return false;
    }
    const char* p = value;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    // Counted no further than one past the largest number, so that nothing wraps.
    const uint32_t limit = negative ? 2147483648u : 2147483647u;
    uint32_t v = 0;
    bool fits = true;
    // Scanning continues after an overflow, so a later non-digit is still reported. An empty value
    // or a lone sign gives 0.
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') {
            std::snprintf(m_message, sizeof(m_message), "アイテム[%s]は数字以外の文字が使用されています。", key);
            return false;
        }
        uint32_t digit = static_cast<uint32_t>(*p - '0');
        if (v > (limit - digit) / 10u) {
            fits = false;
        } else {
            v = v * 10u + digit;
        }
    }
    if (!fits) {
        std::snprintf(m_message, sizeof(m_message), "アイテム[%s]の値は32ビットの整数に収まりません。", key);
        return false;
    }
    *out = negative ? static_cast<int32_t>(0u - v) : static_cast<int32_t>(v);
    return true;
}

bool CMirqInf::GetString(char* out, const char* key, size_t outSize)
{
    int i = Find(key);
    if (i < 0) {
        std::snprintf(m_message, sizeof(m_message), "アイテム[%s]が読み込めませんでした。", key);
        return false;
    }
    const MirqInfLine& line = m_lines[i];
    // With outSize 0 nothing is copied, so the call only tests that the key is seen.
    if (outSize > 0) {
        MirqCopyCut(out, outSize, m_text.data() + line.start + line.keyLength + 1, line.length - line.keyLength - 1);
    }
    return true;
}

void CMirqInf::Rewrite(MirqInfLine& line, const std::string& text, const std::string& end)
{
    // The old bytes stay unused in m_text, which grows with each set; WriteLines writes the moved
    // line as its own run.
    line.start = m_text.size();
    line.length = text.size();
    line.endLength = static_cast<uint8_t>(end.size());
    m_text += text;
    m_text += end;
}

std::string CMirqInf::LineEnd() const
{
    // The first line with an end sets the style for added lines, so a CR LF file stays CR LF.
    for (const MirqInfLine& line : m_lines) {
        if (line.endLength > 0) {
            return m_text.substr(line.start + line.length, line.endLength);
        }
    }
    return kNewFileLineEnd;
}

void CMirqInf::AddLine(const char* key, const char* value)
{
    // After the section's last item, or its last line (its header) when it has none.
    int after = -1;
    int lastOfSection = -1;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].section == m_currentSection) {
            lastOfSection = static_cast<int>(i);
            // Refused items count as items here. Example: header, 'a=1', ';note' puts the new line
            // after 'a=1', before the comment; with no lines in the section at all, at is 0 and
            // the line goes first.
            after = m_lines[i].keyLength >= 0 ? lastOfSection : after;
        }
    }
    size_t at = static_cast<size_t>((after >= 0 ? after : lastOfSection) + 1);
    std::string end = LineEnd();
    MirqInfLine line = { 0, 0, 0, true, m_currentSection, static_cast<int32_t>(std::strlen(key)) };
    std::string text = std::string(key) + "=" + value;
    if (at > 0 && m_lines[at - 1].endLength == 0) {
        // The file's last line ends now, and the new one is the last without an end.
        MirqInfLine& last = m_lines[at - 1];
        Rewrite(last, m_text.substr(last.start, last.length), end);
        Rewrite(line, text, "");
    } else {
        Rewrite(line, text, end);
    }
    m_lines.insert(m_lines.begin() + at, line);
    ++m_entryCount;
}

bool CMirqInf::SetValue(const char* key, const char* value)
{
    if (!Writable(key, value)) {
        return false;
    }
    int i = Find(key);
    if (i < 0) {
        AddLine(key, value);
        // Returns false both for a refused key or value and after adding a line; true only when an
        // existing item was rewritten.
        return false;
    }
    MirqInfLine& line = m_lines[i];
    // The item keeps its own line end, even one that differs from LineEnd.
    std::string end = m_text.substr(line.start + line.length, line.endLength);
    Rewrite(line, std::string(key) + "=" + value, end);
    return true;
}

bool CMirqInf::SetInt(const char* key, int32_t value)
{
    char text[16];
    // The longest int32_t text, '-2147483648', is 11 bytes plus NUL.
    std::snprintf(text, sizeof(text), "%d", value);
    return SetValue(key, text);
}

bool CMirqInf::SetString(const char* key, const char* text)
{
    return SetValue(key, text ? text : "");
}

// libFuzzer target: the ini file's loader, every read the game makes, a save with no change
// and a save after one setter. Oracles, on any input: Load then Save writes the input's
// bytes exactly (a file that is not text is not written at all); setting one key changes
// only the value bytes of one line of that key, or adds one line "key=value"; and a start
// on the saved file reads the value set.
#include "FuzzFile.h"
#include "MirqInf.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file name of this process's own for the saves, in memory where the system has it.
std::string SavePath(const char* name)
{
    const char* folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/ini_fuzz_" + std::to_string(getpid()) + "_" + name;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Fail(const char* what, const std::string& detail = "")
{
    std::fprintf(stderr, "%s%s\n", what, detail.c_str());
    std::abort();
}

// Where the lines of a file start, as an editor counts them: after a UTF-8 byte order mark,
// then after each CR LF, LF or lone CR. The end of a file that ends with a line end (or is
// empty) counts too: a line added there starts there.
std::vector<size_t> LineStarts(const std::string& text)
{
    std::vector<size_t> starts;
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    starts.push_back(at);
    for (; at < text.size(); ++at) {
        if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) {
            starts.push_back(at + 1);
        }
    }
    return starts;
}

// How out differs from in: the bytes they share at the start and at the end.
struct Difference {
    size_t prefix;
    size_t suffix;
};

Difference Compare(const std::string& in, const std::string& out)
{
    Difference d = { 0, 0 };
    while (d.prefix < in.size() && d.prefix < out.size() && in[d.prefix] == out[d.prefix]) {
        ++d.prefix;
    }
    while (d.suffix < in.size() && d.suffix < out.size() && in[in.size() - 1 - d.suffix] == out[out.size() - 1 - d.suffix]) {
        ++d.suffix;
    }
    return d;
}

// out is in with the bytes at one place replaced: from at, removed of in, added of out.
bool ReplacedAt(const std::string& in, const std::string& out, const Difference& d, size_t at, size_t removed,
                const std::string& added)
{
    return out.size() + removed == in.size() + added.size() && at <= d.prefix && in.size() - at - removed <= d.suffix &&
           out.compare(at, added.size(), added) == 0;
}

// out is in with the value of one line "key=old" (ending at a line end or the file's end)
// made value.
bool ChangedOneValue(const std::string& in, const std::string& out, const std::string& key, const std::string& old,
                     const std::string& value)
{
    Difference d = Compare(in, out);
    std::string head = key + "=";
    for (size_t start : LineStarts(in)) {
        size_t at = start + head.size();
        size_t end = at + old.size();
        if (in.compare(start, head.size(), head) == 0 && in.compare(at, old.size(), old) == 0 &&
            (end == in.size() || in[end] == '\r' || in[end] == '\n') && ReplacedAt(in, out, d, at, old.size(), value)) {
            return true;
        }
    }
    return false;
}

// out is in with one line added: the line and a line end at a line's start, or, after a
// last line without one, a line end and the line.
bool AddedOneLine(const std::string& in, const std::string& out, const std::string& line)
{
    Difference d = Compare(in, out);
    std::vector<size_t> starts = LineStarts(in);
    bool endless = starts.back() < in.size();  // the last line has no line end
    for (const char* end : { "\r\n", "\n", "\r" }) {
        for (size_t start : starts) {
            if ((start < in.size() || !endless) && ReplacedAt(in, out, d, start, 0, line + end)) {
                return true;
            }
        }
        if (endless && ReplacedAt(in, out, d, in.size(), 0, end + line)) {
            return true;
        }
    }
    return false;
}

// Every key the game reads; the fuzzer's own keys besides.
const char* const kGameKeys[] = { "WIDTH", "HEIGHT", "DEBUG", "SKINSHADER", "SHADERDEBUG", "ENEMY_NOSHOT",
                                  "NODAMAGE", "NAMEENTRY", "SCREENMODE", "FSAA", "SHADER", "SHOT",
                                  "LASER", "ZW", "SWORD", "PAUSE", "MUSIC", "SE", "COLOR" };
const int kGameKeyCount = sizeof(kGameKeys) / sizeof(kGameKeys[0]);

// The key of the input's first item line, when a line "key=value" can hold it: the setter
// then meets the items the input has, in whatever section.
std::string InputKey(const std::string& in)
{
    for (size_t start : LineStarts(in)) {
        size_t end = in.find_first_of("\r\n", start);
        std::string line = in.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t equal = line.find('=');
        if (equal != std::string::npos && line[0] != '[') {
            std::string key = line.substr(0, equal);
            return key.size() < MIRQ_INF_TEXT && key.find('\0') == std::string::npos ? key : "K";
        }
    }
    return "K";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in(reinterpret_cast<const char*>(data), size);
    FuzzFile file(data, size);
    // One reader for every run, as Load starts afresh: a new one costs more than the load.
    static CMirqInf inf;
    // A load that fails still holds what it read, and the game goes on with it.
    inf.Load(file.Path());
    inf.SelectSection(kGameKeys, kGameKeyCount);
    for (const char* key : kGameKeys) {
        int32_t n = 0;
        inf.GetInt(&n, key);
        char text[MIRQ_INF_TEXT];
        inf.GetString(text, key);
        char small[4];
        inf.GetString(small, key, sizeof(small));
        inf.HasItem(key);
    }

    static const std::string first = SavePath("first.ini");
    static const std::string second = SavePath("second.ini");
    std::remove(first.c_str());
    bool saved = inf.Save(first.c_str());
    if (inf.KeepsFile()) {
        if (saved || std::filesystem::exists(first)) {
            Fail("a file that is not text was written");
        }
        return 0;
    }
    if (!saved) {
        Fail("save failed: ", inf.GetMessageText());
    }
    if (Bytes(first) != in) {
        Fail("a save with no change did not write the input's bytes");
    }

    // One key set, chosen by the input's last byte: a key of the game's, the input's own,
    // or one that starts as a comment would; the value one that a line holds, or not.
    static const char* const kValues[] = { "", "-2147483648", "7", "x y", "\x83\x41\x83\x43", "a=b", "[", ";" };
    const int valueCount = sizeof(kValues) / sizeof(kValues[0]);
    unsigned pick = size > 0 ? data[size - 1] : 0;
    std::string inputKey = InputKey(in);
    std::string key = pick % 4 == 0 ? inputKey : pick % 4 == 1 ? ";c" : kGameKeys[(pick / 4) % kGameKeyCount];
    bool unwritable = pick % 16 == 15;
    std::string value = unwritable ? "2\r\nDEBUG=1" : kValues[(pick / 16) % valueCount];
    bool writable = !unwritable && key.find_first_of("=\r\n") == std::string::npos && (key.empty() || key[0] != '[');

    char before[MIRQ_INF_TEXT];
    bool had = inf.GetString(before, key.c_str());
    bool existed = inf.SetString(key.c_str(), value.c_str());
    if (!inf.Save(second.c_str())) {
        Fail("save after a setter failed: ", inf.GetMessageText());
    }
    std::string out = Bytes(second);
    if (!writable) {
        if (existed || out != in) {
            Fail("a key or value that no line holds was set: ", key);
        }
    } else if (existed != had) {
        Fail("the setter's result is not whether the getter saw the key: ", key);
    } else if (had ? !ChangedOneValue(in, out, key, before, value) : !AddedOneLine(in, out, key + "=" + value)) {
        Fail(had ? "the setter changed more than the value of one line of " : "the setter added more than one line of ",
             key);
    }
    if (writable) {
        // The next start sees what was set.
        CMirqInf next;
        next.Load(second.c_str());
        next.SelectSection(kGameKeys, kGameKeyCount);
        char text[MIRQ_INF_TEXT] = "";
        if (!next.GetString(text, key.c_str()) || value != text) {
            Fail("a start on the saved file does not read the value set of ", key);
        }
    }
    std::remove(first.c_str());
    std::remove(second.c_str());
    return 0;
}

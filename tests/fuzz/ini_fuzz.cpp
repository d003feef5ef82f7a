// libFuzzer target: the ini file's loader, then every read, the setters and a save of what
// it loaded. Oracles: every item and header of the input is in the saved file (the two keys
// set aside), and what a save writes loads and saves again to the same bytes, so that a file
// once written back loses nothing more at later starts.
#include "FuzzFile.h"
#include "MirqInf.h"

#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

// The lines of a file that a save must keep, counted: items and headers (a header as its
// name in brackets). Line ends and the byte order mark as the loader has them; comments,
// empty lines, lines that fit no rule and the items of the two keys that the target sets
// are left out.
std::map<std::string, int> KeptLines(const std::string& bytes, bool ofInput)
{
    std::map<std::string, int> lines;
    size_t at = ofInput && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size()) {
        size_t end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
            ++end;
        }
        std::string line = bytes.substr(at, end - at);
        at = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (!line.empty() && line[0] == '[') {
            size_t close = line.find(']');
            ++lines[close == std::string::npos ? line : line.substr(0, close + 1)];
        } else if (line.find('=') != std::string::npos && line.compare(0, 6, "WIDTH=") != 0 &&
                   line.compare(0, 10, "NAMEENTRY=") != 0) {
            ++lines[line];
        }
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    // One reader for every run, as Load starts afresh: a new one costs more than the load.
    static CMirqInf inf;
    // A load that fails still holds what it read, and the game goes on with it.
    inf.Load(file.Path());
    // Every key the game reads, in the section where it reads them.
    static const char* const kKeys[] = { "WIDTH", "HEIGHT", "DEBUG", "SCREENMODE", "NAMEENTRY", "MUSIC", "" };
    for (const char* key : kKeys) {
        int32_t n = 0;
        inf.GetInt(&n, key);
        char text[MIRQ_INF_TEXT];
        inf.GetString(text, key);
        char small[4];
        inf.GetString(small, key, sizeof(small));
        inf.HasItem(key);
    }
    inf.SetInt("WIDTH", -2147483647 - 1);
    inf.SetString("NAMEENTRY", nullptr);
    static const std::string first = SavePath("first.ini");
    static const std::string second = SavePath("second.ini");
    if (!inf.Save(first.c_str())) {
        std::fprintf(stderr, "save failed: %s\n", inf.GetMessageText());
        std::abort();
    }
    inf.Load(first.c_str());
    if (!inf.Save(second.c_str())) {
        std::abort();
    }
    std::string saved = Bytes(first);
    std::map<std::string, int> kept = KeptLines(saved, false);
    for (const auto& line : KeptLines(std::string(reinterpret_cast<const char*>(data), size), true)) {
        if (kept[line.first] < line.second) {
            std::fprintf(stderr, "a line of the input is not in the saved file: %s\n", line.first.c_str());
            std::abort();
        }
    }
    // A byte order mark that begins the first item's key is skipped at the next load.
    if (saved.compare(0, 3, "\xEF\xBB\xBF") != 0 && Bytes(second) != saved) {
        std::fprintf(stderr, "a saved file does not save again to the same bytes\n");
        std::abort();
    }
    std::remove(first.c_str());
    std::remove(second.c_str());
    return 0;
}

// The oracle of the tables' reports: after a loader read an input, the log must say, with
// the file's name, that no line could be used when it took none, that lines were skipped
// when it took fewer than the file's lines, and that the file is cut when its last byte is
// no line end; and nothing of the kind for a whole file it took every line of. The log goes
// to a file of this process's own in memory.
#pragma once
#include "MirqLog.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class TableReport {
public:
    TableReport()
    {
        std::snprintf(m_log, sizeof(m_log), "/dev/shm/zv_fuzz_log_%d", static_cast<int>(getpid()));
        MirqLogOpen(m_log, 0);  // a fresh log for this input
    }
    ~TableReport()
    {
        MirqLogOpen("", 0);
        std::remove(m_log);
    }
    TableReport(const TableReport&) = delete;
    TableReport& operator=(const TableReport&) = delete;

    // The reads the loader's buffer of lineMax bytes makes of the input: a line longer than
    // the buffer reads as several.
    static int Reads(const uint8_t* data, size_t size, int lineMax)
    {
        int reads = 0;
        size_t piece = 0;
        for (size_t i = 0; i < size; ++i) {
            ++piece;
            if (data[i] == '\n' || piece == static_cast<size_t>(lineMax - 1)) {
                ++reads;
                piece = 0;
            }
        }
        return reads + (piece > 0 ? 1 : 0);
    }

    // Aborts unless the log says what a loader that took `taken` of `reads` reads of the
    // file at `path` must say.
    void Check(const uint8_t* data, size_t size, const char* path, int reads, int taken) const
    {
        std::string log = Text();
        std::string name = std::string("[") + path + "]";
        bool cut = size > 0 && data[size - 1] != '\n';
        Expect(log, name, "ErrorCode[00120002]", taken == 0);
        Expect(log, name, "WarningCode[00120050]", taken > 0 && taken < reads);
        Expect(log, name, "WarningCode[00120051]", cut);
    }

private:
    std::string Text() const
    {
        std::string text;
        if (std::FILE* f = std::fopen(m_log, "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
                text.append(buffer, n);
            }
            std::fclose(f);
        }
        return text;
    }
    // The code stands in the log, on a line that names the file, exactly when expected.
    static void Expect(const std::string& log, const std::string& name, const char* code, bool expected)
    {
        bool found = false;
        for (size_t at = 0; at < log.size();) {
            size_t end = log.find('\n', at);
            std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
            found = found || (line.find(code) != std::string::npos && line.find(name) != std::string::npos);
            at = end == std::string::npos ? log.size() : end + 1;
        }
        if (found != expected) {
            std::fprintf(stderr, "the log %s %s for %s:\n%s", found ? "holds" : "lacks", code, name.c_str(),
                         log.c_str());
            std::abort();
        }
    }

    char m_log[64];
};

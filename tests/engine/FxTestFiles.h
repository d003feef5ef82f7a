// Helpers of the effect and model tests that write data files: emitter lines, and
// a test folder that the test runs in with its own log.
#pragma once
#include "MirqLog.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <map>
#include <string>

namespace zvfx {

// An emitter line of 45 fields, all empty but the given ones (numbered from 1).
inline std::string EmitterLine(const std::map<int, std::string>& fields)
{
    std::string line;
    for (int i = 1; i <= 45; ++i) {
        auto it = fields.find(i);
        line += (i > 1 ? "," : "") + (it != fields.end() ? it->second : std::string());
    }
    return line + "\n";
}

// Runs a block inside a folder and comes back, as the application does around its loads.
class InFolder {
public:
    explicit InFolder(const std::string& dir) : m_saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(m_saved); }

private:
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

    std::filesystem::path m_saved;
};

// A test that runs in a fresh folder of its own, with the log written there.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = zvtest::FreshDir();
        m_saved = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        MirqLogOpen((m_dir + "/test.log").c_str(), 0);
    }
    void TearDown() override
    {
        MirqLogOpen("", 0);
        std::filesystem::current_path(m_saved);
    }
    std::string Log() const { return zvtest::ReadFile(m_dir + "/test.log", false); }
    bool Logged(int32_t code, const char* context, const void* argument) const
    {
        return Log().find(MirqLogFormatCode(code, context, argument) + "\n") != std::string::npos;
    }

    std::string m_dir;
    std::filesystem::path m_saved;
};

} // namespace zvfx

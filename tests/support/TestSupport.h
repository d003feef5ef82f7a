// Small helpers shared by the tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zvtest {

// A fresh, empty folder for the running test, under the test's working directory.
inline std::string FreshDir()
{
    // Builds the folder name from the suite and test names; each '/' becomes '_' so the name stays
    // one folder level instead of making nested folders.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    std::filesystem::path dir = std::filesystem::current_path() / ("tmp_" + name);
    // Clearing first means no files from an earlier run of the same test remain;
    // create_directories then makes the folder and any missing parents.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

inline std::string ReadFile(const std::string& path, bool binary = true)
{
    // Copies the whole stream buffer; binary mode keeps line endings byte for byte.
    std::ifstream in(path, binary ? std::ios::binary : std::ios::in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes, bool binary = true)
{
    // The trunc flag replaces any earlier content instead of appending.
    std::ofstream out(path, binary ? std::ios::binary | std::ios::trunc : std::ios::trunc);
    out << bytes;
}

inline bool FileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

inline std::string DataPath(const std::string& relative)
{
    // ZV_TEST_DATA must be defined by the build as the data folder; the relative path is joined
    // with '/'.
    return std::string(ZV_TEST_DATA) + "/" + relative;
}

} // namespace zvtest

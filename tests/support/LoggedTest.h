// A test whose log goes to a file in a fresh folder of its own, read back as text.
#pragma once
#include "MirqLog.h"
#include "support/TestSupport.h"

#include <string>

namespace zvtest {

class LoggedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = FreshDir();
        m_log = m_dir + "/test.log";
        MirqLogOpen(m_log.c_str(), 0);
    }
    void TearDown() override { MirqLogOpen("", 0); }

    std::string Log() { return ReadFile(m_log, false); }

    std::string m_dir;
    std::string m_log;
};

} // namespace zvtest

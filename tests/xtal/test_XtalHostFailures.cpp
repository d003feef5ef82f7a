// The host interface never throws: near the memory limit, past the host's reserve and with
// a call it cannot make, each entry reports the error and gives what says it failed; the
// runtime goes on once the memory is back.
#include "XtalTestSupport.h"
#include "xvm.h"

#include <gtest/gtest.h>

#include <string>

using xtaltest::Harness;

namespace {

TEST(XtalHostFailures, ANulByteAfterAPercentIsAFormatErrorScriptsCatch)
{
    Harness h;
    xtal::Handle m = h.Load(
        "fun Called(f){ try{ return f(1); } catch(e){ return e.message; } }\n"
        "fun Printed(f){ try{ printf(f, 1); } catch(e){ return e.message; } }\n");
    for (const char* name : { "Called", "Printed" }) {
        for (const std::string& text : { std::string("%\0d", 3), std::string("%-\0d", 4), std::string("%5\0", 3) }) {
            std::string message = h.rt.Call(m.Member(name), h.rt.String(text)).ToBytes();
            EXPECT_EQ(message.find("bad format"), 0u) << name << ": " << message;
        }
    }
    EXPECT_TRUE(h.errors.empty()) << h.errors[0].message;
}

} // namespace

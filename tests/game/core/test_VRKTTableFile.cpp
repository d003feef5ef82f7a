// The stage tables: the separator step, and what each loader cannot use named in the log
// with its file, as every table is read through CMirqTextFile (whose own tests are
// tests/engine/test_MirqTextFile.cpp).
#include "MirqLog.h"
#include "VRKTCameraTrack.h"
#include "VRKTLightTrack.h"
#include "VRKTPlacementTable.h"
#include "VRKTTableFile.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <string>

TEST(VRKTTableFile, TheSeparatorStepStopsAtTheEndOfTheLine)
{
    // With "1,", the step from the comma lands on the terminating NUL at text + 2, and the step
    // from that NUL stays there instead of running past the end of the string.
    const char* text = "1,";
    EXPECT_EQ(VRKTSkipSeparator(text + 1), text + 2);
    EXPECT_EQ(VRKTSkipSeparator(text + 2), text + 2);
}

namespace {

// Each loader comes with one line it accepts, so every case can build its file out of good lines
// plus breakage.
struct Table {
    const char* name;
    const char* good;  // one line the loader takes
    void (*load)(const char* path);
};

void LoadPlacement(const char* path)
{
    CVRKTPlacementTable table;
    table.Load(path);
}

void LoadLight(const char* path)
{
    CVRKTLightTrack track;
    track.Load(path);
}

void LoadCamera(const char* path)
{
    // The camera reader needs a scale; one on each axis leaves the keys as read, and the caller
    // frees the returned array with delete[].
    const float scale[3] = { 1.0f, 1.0f, 1.0f };
    VRKTCameraKey* keys = nullptr;
    int32_t count = 0;
    VRKTReadCameraTrack(path, scale, &keys, &count);
    delete[] keys;
}

// Fills a single %s format with the path and adds the newline that ends one log line; text past
// 2047 bytes is cut.
std::string Line(const char* format, const std::string& path)
{
    char text[2048];
    std::snprintf(text, sizeof(text), format, path.c_str());
    return std::string(text) + "\n";
}

} // namespace

TEST(VRKTTableFile, EachTableNamesInTheLogWhatItCannotUse)
{
    const Table tables[] = {
        { "placement", "-1,150,0,enemy_dart,12,400,60,0,-110,0.2,0.2,0.2,0,0,0,0", LoadPlacement },
        { "light", "0,0.3,-1,0.4,0.75,0.8,1,-0.5,-0.6,-0.3,0.25,0.3,0.45", LoadLight },
        { "camera", "55.000,9000.000,324.355,0.000,-0.251,0.962,-0.107,218.454,163.415,962.067", LoadCamera },
    };
    const char* const open = "Err :データファイル[%s]が開けません。ErrorCode[00120001]";
    const char* const noLine = "Err :データファイル[%s]に使える行がありません。ErrorCode[00120002]";
    const char* const skipped = "Warn:データファイル[%s]に使えない行があり、飛ばしました。WarningCode[00120050]";
    const char* const cut = "Warn:データファイル[%s]は行の途中で終わっています。WarningCode[00120051]";
    std::string dir = zvtest::FreshDir();
    std::string log = dir + "/table.log";
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        const std::string good = std::string(t.good) + "\n";
        struct Case {
            const char* name;
            std::string bytes;  // of the file; "-" for none
            std::string logged;
        };
        std::string path = dir + "/" + t.name + ".txt";
        // Eight bytes of a good line without a newline give no usable line and an unfinished one,
        // so both messages appear in that order; twenty trailing bytes give one good line, a
        // skipped partial and the cut warning.
        const Case cases[] = {
            { "whole", good + good, "" },
            { "missing", "-", Line(open, path) },
            { "empty", "", Line(noLine, path) },
            { "no line it takes", "x\n\n", Line(noLine, path) },
            { "a line it skips", good + "x\n" + good, Line(skipped, path) },
            { "cut to a few bytes", good.substr(0, 8), Line(noLine, path) + Line(cut, path) },
            { "cut inside its last line", good + good.substr(0, 20), Line(skipped, path) + Line(cut, path) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Removed first so the missing case finds no file left by the previous case.
            std::remove(path.c_str());
            if (c.bytes != "-") {
                zvtest::WriteFile(path, c.bytes, false);
            }
            MirqLogOpen(log.c_str(), 0);
            t.load(path.c_str());
            // Points the log away from the file before it is read back.
            MirqLogOpen("", 0);
            EXPECT_EQ(zvtest::ReadFile(log, false), c.logged);
            // Deleted so the next case's log holds only its own lines.
            std::remove(log.c_str());
        }
    }
}

/*
 * Checks the effect data readers: a control file whose two lines name a texture list and an effect
 * list, a texture list read one name per line, and CMirqEffectData::Load, which reads an effect
 * list, numbers each file that opens from 0 and parses its lines into an emitter table while
 * logging counts and problems. ParseEmitterLine maps a line's 45 comma-separated fields onto
 * MirqEmitterRecord's 45 32-bit places in a different order, with defaults for empty or missing
 * fields. Loading tests enter the data folder with InFolder and route the log to a file around the
 * load.
 */
#include "MirqEffectData.h"
#include "FxTestFiles.h"
#include "MirqLog.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace zvfx;

// The record as its 45 32-bit values in record order.
void RecordWords(const MirqEmitterRecord& r, uint32_t* words)
{
    std::memcpy(words, &r, sizeof(r));
}

float WordFloat(uint32_t w)
{
    // memcpy reads the bits as a float without breaking aliasing rules.
    float f;
    std::memcpy(&f, &w, sizeof(f));
    return f;
}

MirqEmitterRecord Parse(const char* line)
{
    // A fresh reader per call; every field tested comes from ParseEmitterLine, since r starts
    // unset.
    CMirqEffectData data;
    MirqEmitterRecord r;
    data.ParseEmitterLine(line, &r);
    return r;
}

} // namespace

TEST(MirqEffectFiles, ControlFileNamesBothLists)
{
    std::string textures;
    std::string effects;
    ASSERT_TRUE(MirqReadEffectControl(zvtest::DataPath("effect/effect.ctrl").c_str(), &textures, &effects));
    EXPECT_EQ(textures, "textures.txt");
    EXPECT_EQ(effects, "effects.txt");
    // A missing file and a null path both return false.
    EXPECT_FALSE(MirqReadEffectControl(zvtest::DataPath("effect/none.ctrl").c_str(), &textures, &effects));
    EXPECT_FALSE(MirqReadEffectControl(nullptr, &textures, &effects));
}

TEST(MirqEffectFiles, OnlyLineEndsAreCut)
{
    struct Case {
        const char* text;
        const char* first;
        const char* second;
    };
    // An empty second line overwrites "stale", so the reader sets both outputs; an empty file
    // still succeeds with both empty.
    const Case cases[] = {
        { "tex.txt\nfx.txt\n", "tex.txt", "fx.txt" },
        { "tex.txt\nfx.txt", "tex.txt", "fx.txt" },      // last line without newline keeps its last letter
        { "tex.txt\r\nfx.txt\r\n", "tex.txt", "fx.txt" },
        { "tex.txt\n", "tex.txt", "" },                  // second line missing
        { "", "", "" },
    };
    std::string dir = zvtest::FreshDir();
    for (const Case& c : cases) {
        std::string path = dir + "/effect.ctrl";
        zvtest::WriteFile(path, c.text);
        std::string a = "stale";
        std::string b = "stale";
        ASSERT_TRUE(MirqReadEffectControl(path.c_str(), &a, &b));
        EXPECT_EQ(a, c.first) << c.text;
        EXPECT_EQ(b, c.second) << c.text;

        std::vector<std::string> names;
        // The same file read as a texture list keeps only non-empty lines.
        ASSERT_TRUE(MirqReadTextureList(path.c_str(), &names));
        std::vector<std::string> expected;
        if (*c.first) {
            expected.push_back(c.first);
        }
        if (*c.second) {
            expected.push_back(c.second);
        }
        EXPECT_EQ(names, expected) << c.text;
    }
    char line[] = "abc";
    // With no line end nothing is cut, not even the last letter.
    MirqCutLineEnd(line);
    EXPECT_STREQ(line, "abc");
}

TEST(MirqEffectFiles, TextureListGivesOneNamePerSlot)
{
    std::vector<std::string> names;
    ASSERT_TRUE(MirqReadTextureList(zvtest::DataPath("effect/textures.txt").c_str(), &names));
    EXPECT_EQ(names, (std::vector<std::string>{ "spark.bmp", "missing.bmp", "ring.bmp" }));
    EXPECT_FALSE(MirqReadTextureList(zvtest::DataPath("effect/none.txt").c_str(), &names));
    // A failed read empties the vector that held three names.
    EXPECT_TRUE(names.empty());
}

TEST(MirqEffectFiles, EffectNumbersCountLoadedFilesFromZero)
{
    std::string dir = zvtest::FreshDir();
    MirqLogOpen((dir + "/fx.log").c_str(), 0);
    CMirqEffectData data;
    {
        InFolder in(zvtest::DataPath("effect"));
        data.Load("effects.txt");
    }
    MirqLogOpen("", 0);
    // burst.txt is 0, none.txt is missing, trail.txt (with a remark) is 1, blank.txt is 2;
    // the empty line ends the list before after.txt.
    ASSERT_EQ(data.GetEffectCount(), 3);
    ASSERT_NE(data.GetTable(0), nullptr);
    EXPECT_EQ(data.GetTable(0)->GetCount(), 2);
    EXPECT_EQ(data.GetTable(0)->GetRecord(1)->kind, 5);
    EXPECT_EQ(data.GetTable(1)->GetCount(), 1);
    EXPECT_EQ(data.GetTable(1)->GetRecord(0)->kind, 2);
    EXPECT_EQ(data.GetTable(2)->GetCount(), 0);
    EXPECT_EQ(data.GetTable(2)->GetRecord(0), nullptr);
    EXPECT_EQ(data.GetTable(3), nullptr);
    EXPECT_EQ(data.GetTable(-1), nullptr);
    // Each file's count line comes in list order, the failed file's error in its place, and the
    // number of loaded files last.
    EXPECT_EQ(zvtest::ReadFile(dir + "/fx.log", false),
              "Info:[2]個のエフェクトデータを読み込みました。\n"
              "Err :データファイル[none.txt]が開けません。ErrorCode[00120001]\n"
              "Info:[3]個のエフェクトデータを読み込みました。\n"
              "Info:[2]個のエフェクトデータを読み込みました。\n"
              "Info:[3]個のエフェクトファイルを読み込みました。\n");

    data.Clear();
    EXPECT_EQ(data.GetEffectCount(), 0);
    EXPECT_EQ(data.GetTable(0), nullptr);
}

TEST(MirqEffectFiles, MissingListDefinesNothing)
{
    CMirqEffectData data;
    {
        InFolder in(zvtest::DataPath("effect"));
        data.Load("effects.txt");
        ASSERT_EQ(data.GetEffectCount(), 3);
        data.Load("no-such-list.txt");
    }
    // Loading a missing list leaves no effects, so the three loaded before are gone.
    EXPECT_EQ(data.GetEffectCount(), 0);
    EXPECT_EQ(data.GetTable(0), nullptr);
    EXPECT_EQ(data.ParseEffectFile(0, nullptr), 0);
}

TEST(MirqEffectFiles, WhatTheListsAndFilesCannotUseIsNamedWithTheFile)
{
    std::string dir = zvtest::FreshDir();
    std::string log = dir + "/fx.log";
    struct Case {
        const char* name;
        const char* list;    // effects.txt
        std::string whole;   // whole.txt, which the list may name
        std::string logged;  // what the log says besides its counts
    };
    // A list whose every file fails adds an error naming the list; a list cut mid-line tries its
    // fragment whole.t as a file, and the mid-line warning comes after both errors.
    const Case cases[] = {
        { "a file that does not open", "whole.txt,a\ngone.txt,b\n", "1,2\n",
          "Err :データファイル[gone.txt]が開けません。ErrorCode[00120001]\n" },
        { "a file cut inside its line", "whole.txt,a\n", "1,2,3",
          "Warn:データファイル[whole.txt]は行の途中で終わっています。WarningCode[00120051]\n" },
        { "a list of files that none open", "gone.txt,a\n", "1\n",
          "Err :データファイル[gone.txt]が開けません。ErrorCode[00120001]\n"
          "Err :データファイル[effects.txt]に使える行がありません。ErrorCode[00120002]\n" },
        { "a list cut to a few bytes", "whole.t", "1\n",
          "Err :データファイル[whole.t]が開けません。ErrorCode[00120001]\n"
          "Err :データファイル[effects.txt]に使える行がありません。ErrorCode[00120002]\n"
          "Warn:データファイル[effects.txt]は行の途中で終わっています。WarningCode[00120051]\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites both files and starts a new log, so only this load's lines are
        // compared.
        zvtest::WriteFile(dir + "/effects.txt", c.list, false);
        zvtest::WriteFile(dir + "/whole.txt", c.whole, false);
        std::remove(log.c_str());
        MirqLogOpen(log.c_str(), 0);
        CMirqEffectData data;
        {
            InFolder in(dir);
            data.Load("effects.txt");
        }
        MirqLogOpen("", 0);
        std::string text = zvtest::ReadFile(log, false), named;
        // Keeps each newline-ended line not starting with "Info:"; a last line without a newline
        // would be dropped.
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            if (text.compare(at, 5, "Info:") != 0) {
                named += text.substr(at, end + 1 - at);
            }
        }
        EXPECT_EQ(named, c.logged) << text;
    }
}

// Every line field lands in its place in the record.
TEST(MirqEffectFiles, EachFieldGoesToItsRecordPlace)
{
    // line field -> record place (both from 1) and reader
    struct Place {
        int line;
        int record;
        char reader;
    };
    // Line order is not record order: line field 13 goes to record place 15 and line field 39 to
    // place 13.
    const Place places[45] = {
        { 1, 1, 'I' }, { 2, 2, 'I' }, { 3, 3, 'I' }, { 4, 4, 'I' }, { 5, 5, 'I' }, { 6, 6, 'I' },
        { 7, 7, 'I' }, { 8, 8, 'I' }, { 9, 9, 'F' }, { 10, 10, 'F' }, { 11, 11, 'F' }, { 12, 12, 'F' },
        { 13, 15, 'I' }, { 14, 16, 'F' }, { 15, 17, 'F' }, { 16, 18, 'F' }, { 17, 19, 'F' },
        { 18, 24, 'I' }, { 19, 30, 'F' }, { 20, 31, 'F' }, { 21, 32, 'F' }, { 22, 33, 'F' },
        { 23, 35, 'I' }, { 24, 36, 'I' }, { 25, 38, 'I' }, { 26, 41, 'F' }, { 27, 42, 'F' },
        { 28, 43, 'F' }, { 29, 44, 'F' }, { 30, 45, 'H' }, { 31, 29, 'I' }, { 32, 25, 'F' },
        { 33, 26, 'F' }, { 34, 27, 'F' }, { 35, 28, 'F' }, { 36, 37, 'I' }, { 37, 39, 'I' },
        { 38, 40, 'I' }, { 39, 13, 'F' }, { 40, 14, 'F' }, { 41, 20, 'F' }, { 42, 21, 'F' },
        { 43, 22, 'F' }, { 44, 23, 'F' }, { 45, 34, 'T' },
    };
    std::string line;
    // Each field's value encodes its own line position: ints are 100 + n, floats n.5, field 30 is
    // hex a1b2c3 and field 45 is xT, so a field in the wrong place breaks a match.
    for (const Place& p : places) {
        if (!line.empty()) {
            line += ",";
        }
        switch (p.reader) {
        case 'I': line += std::to_string(100 + p.line); break;
        case 'F': line += std::to_string(p.line) + ".5"; break;
        case 'H': line += "a1b2c3"; break;
        case 'T': line += "xT"; break;
        }
    }
    line += "\n";
    uint32_t words[45];
    RecordWords(Parse(line.c_str()), words);
    for (const Place& p : places) {
        uint32_t w = words[p.record - 1];
        switch (p.reader) {
        case 'I': EXPECT_EQ(static_cast<int32_t>(w), 100 + p.line) << "field " << p.line; break;
        case 'F': EXPECT_FLOAT_EQ(WordFloat(w), p.line + 0.5f) << "field " << p.line; break;
        // Field 30 is read as hex, giving 0xA1B2C3; a T in field 45 gives 1.
        case 'H': EXPECT_EQ(w, 0xA1B2C3u) << "field " << p.line; break;
        case 'T': EXPECT_EQ(w, 1u) << "field " << p.line; break;
        }
    }
}

TEST(MirqEffectFiles, EmptyAndMissingFieldsTakeTheirDefaults)
{
    // Only the first 17 fields: vertical scales follow the horizontal ones.
    MirqEmitterRecord r = Parse("1,0,1,1,0,0,30,30,0,0,100,100,0,1.5,2.5,3.5,4.5\n");
    // The values 1.5 to 4.5 of fields 14 to 17 show up in the vertical scales; a missing colour
    // becomes 0xFFFFFF and the other missing fields 0.
    EXPECT_EQ(r.kind, 1);
    EXPECT_FLOAT_EQ(r.vBirthScaleMin, 1.5f);
    EXPECT_FLOAT_EQ(r.vBirthScaleMax, 2.5f);
    EXPECT_FLOAT_EQ(r.vDeathScaleMin, 3.5f);
    EXPECT_FLOAT_EQ(r.vDeathScaleMax, 4.5f);
    EXPECT_EQ(r.colour, 0xFFFFFFu);
    EXPECT_EQ(r.blend, 0);
    EXPECT_EQ(r.childEffect, 0);
    EXPECT_EQ(r.align, 0);

    // Empty fields in the middle; an empty vertical field takes the horizontal value,
    // a given one stays.
    r = Parse(EmitterLine({ { 1, "4" }, { 3, "2" }, { 14, "6" }, { 42, "0.25" } }).c_str());
    // Field 2 is empty so the texture slot is 0; field 14 gives 6 to both birth scale minimums,
    // while field 42's 0.25 stays as the vertical maximum.
    EXPECT_EQ(r.textureSlot, 0);
    EXPECT_EQ(r.cellsAcross, 2);
    EXPECT_EQ(r.cellsDown, 0);
    EXPECT_FLOAT_EQ(r.hBirthScaleMin, 6.0f);
    EXPECT_FLOAT_EQ(r.vBirthScaleMin, 6.0f);
    EXPECT_FLOAT_EQ(r.vBirthScaleMax, 0.25f);
    EXPECT_EQ(r.colour, 0xFFFFFFu);

    // Not a number: the kind's default.
    EXPECT_EQ(Parse("x,1,1,1\n").kind, -1);
    // An empty line gives the same -1.
    EXPECT_EQ(Parse("").kind, -1);
}

TEST(MirqEffectFiles, ColourAndAlignFields)
{
    // head holds fields 1 to 29, so the colour is field 30; middle closes it and holds fields 31
    // to 44, leaving align as field 45.
    const std::string head = "1,0,1,1,0,0,30,30,0,0,100,100,0,1,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,";
    const std::string middle = ",0,0,0,0,0,0,0,0,0,0,1,1,1,1,";
    struct Case {
        const char* colour;
        const char* align;
        uint32_t expectColour;
        int32_t expectAlign;
    };
    // Colour is hex in either case and empty means white; align is 1 only when an uppercase T
    // appears, so t and true give 0.
    const Case cases[] = {
        { "ff0000", "T", 0xFF0000u, 1 },
        { "00FF00", "t", 0x00FF00u, 0 },
        { "", "true", 0xFFFFFFu, 0 },
        { "12", "aTb", 0x12u, 1 },
    };
    for (const Case& c : cases) {
        MirqEmitterRecord r = Parse((head + c.colour + middle + c.align + "\n").c_str());
        EXPECT_EQ(r.colour, c.expectColour) << c.colour;
        EXPECT_EQ(r.align, c.expectAlign) << c.align;
    }
}

TEST(MirqEffectFiles, ReaderStopsAtTheEndOfTheLine)
{
    // Bytes after the line's end belong to an older, longer line: none may be read.
    char buffer[96];
    std::memset(buffer, 0, sizeof(buffer));
    std::strcpy(buffer, "7,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3");
    // The shorter copy leaves the older line's bytes after its terminator; fields 3 on must take
    // their defaults.
    std::strcpy(buffer, "1,2");
    CMirqEffectData data;
    MirqEmitterRecord r;
    data.ParseEmitterLine(buffer, &r);
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.textureSlot, 2);
    EXPECT_EQ(r.cellsAcross, 0);
    EXPECT_EQ(r.lifeMax, 0);
    EXPECT_EQ(r.colour, 0xFFFFFFu);
}

TEST(MirqEffectFiles, EmitterTableBounds)
{
    MirqEmitterTable table;
    MirqEmitterRecord r = {};
    r.kind = 3;
    EXPECT_EQ(table.GetRecord(0), nullptr);
    // An empty table refuses every index.
    EXPECT_EQ(table.SetRecord(0, &r), -1);
    table.SetCount(2);
    EXPECT_EQ(table.GetCount(), 2);
    // SetCount gives zeroed records; SetRecord returns 0 on success and -1 for an index outside
    // 0..count-1 or a null record.
    EXPECT_EQ(table.GetRecord(1)->kind, 0);
    EXPECT_EQ(table.SetRecord(1, &r), 0);
    EXPECT_EQ(table.GetRecord(1)->kind, 3);
    EXPECT_EQ(table.SetRecord(2, &r), -1);
    EXPECT_EQ(table.SetRecord(-1, &r), -1);
    EXPECT_EQ(table.SetRecord(0, nullptr), -1);
    EXPECT_EQ(table.GetRecord(2), nullptr);
    EXPECT_EQ(table.GetRecord(-1), nullptr);
    table.SetCount(1);
    EXPECT_EQ(table.GetRecord(0)->kind, 0);
    table.Free();
    EXPECT_EQ(table.GetCount(), 0);
}

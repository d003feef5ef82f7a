// Replay recording and playback through the stage's replay step.
#include "MirqLog.h"
#include "VRKT.h"
#include "VRKTReplayFile.h"
#include "VRKTStage.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The current directory is a fresh folder for the test; replay files are read back by
// their words.
class Replay : public ::testing::Test {
protected:
    // The working folder is swapped for a fresh one because the stage reads and writes the
    // relative "replay" folder. TearDown restores it so later tests do not run inside this
    // temporary folder.
    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        dir = zvtest::FreshDir();
        std::filesystem::current_path(dir);
    }
    void TearDown() override { std::filesystem::current_path(m_previous); }

    // Lists the entries of the replay folder, in directory order, and returns an empty list when
    // the folder is absent.
    std::vector<std::string> ReplayFiles()
    {
        std::vector<std::string> names;
        if (std::filesystem::exists("replay")) {
            for (const auto& e : std::filesystem::directory_iterator("replay")) {
                names.push_back(e.path().string());
            }
        }
        return names;
    }
    // Reads the bytes as little-endian 32-bit words and drops a trailing tail of one to three
    // bytes. For example, the bytes 01 02 03 04 give 0x04030201.
    static std::vector<uint32_t> Words(const std::string& bytes)
    {
        std::vector<uint32_t> words;
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data() + i);
            words.push_back(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
        }
        return words;
    }
    // The inverse of Words: each word is written low byte first, four bytes per word.
    static std::string Bytes(const std::vector<uint32_t>& words)
    {
        std::string bytes;
        for (uint32_t w : words) {
            for (int i = 0; i < 4; ++i) {
                bytes += static_cast<char>(w >> (8 * i));
            }
        }
        return bytes;
    }
    // Runs the replay step of a stage in the given mode over frames of button words.
    void Record(const std::vector<uint32_t>& buttons)
    {
        // A new stage for each call, released at the end, so every call makes its own recording
        // from the first frame.
        CVRKTStage stage(&app, 0);
        stage.SetReplayMode(VRKTReplayRecordRequested);
        for (uint32_t b : buttons) {
            // The previous word is taken from the current one before the new word is set. The
            // stage therefore sees the same previous and current pair that a live frame would
            // have.
            app.SetPreviousButtons(app.GetButtons());
            app.SetButtons(b);
            stage.ReplayStep();
        }
        stage.Release();
    }

    CVRKT app;
    std::string dir;

private:
    std::filesystem::path m_previous;
};

} // namespace

TEST_F(Replay, RecordingHoldsTheSeedAndTwoWordsAFrameThatPlayBack)
{
    std::filesystem::create_directories("replay");
    // 0xFFFFFFFF checks that all 32 bits of a word survive the round trip, and the zeros at both
    // ends check that empty frames are still written.
    const std::vector<uint32_t> buttons = { 0, 0x10, 0x11, 0x8000, 0xFFFFFFFF, 0 };
    std::time_t start = std::time(nullptr);
    Record(buttons);
    std::time_t end = std::time(nullptr);
    std::vector<std::string> files = ReplayFiles();
    ASSERT_EQ(files.size(), 1u);
    std::string name = std::filesystem::path(files[0]).filename().string();
    // Only the length is compared, against a sample with the same shape: the VRKT_ prefix, a
    // fixed-width time stamp and .rep.
    EXPECT_EQ(name.size(), std::string("VRKT_20240101120000.rep").size());
    EXPECT_EQ(name.substr(0, 5), "VRKT_");
    std::string bytes = zvtest::ReadFile(files[0]);
    // The layout is one 4-byte seed followed by 8 bytes per frame. Six frames therefore give 4 +
    // 48 = 52 bytes.
    ASSERT_EQ(bytes.size(), 4 + 8 * buttons.size());
    std::vector<uint32_t> words = Words(bytes);
    uint32_t seed = words[0];
    EXPECT_EQ(seed, app.GetRandom()->GetSeed());
    // The seed is the calendar time of the start, the second the file is named after.
    EXPECT_GE(seed, static_cast<uint32_t>(start));
    EXPECT_LE(seed, static_cast<uint32_t>(end));
    std::time_t at = static_cast<std::time_t>(seed);
    char named[64];
    // The name helper writes the path with the nine-character ".\replay\" prefix that the log
    // lines also show, so substr(9) leaves just the file name.
    VRKTReplayFileName(named, sizeof(named), *std::localtime(&at));
    EXPECT_EQ(std::string(named).substr(9), name);
    for (size_t k = 0; k < buttons.size(); ++k) {
        // Each frame stores the previous word, then the current one. The first frame's previous
        // word is 0 because the app starts with no buttons.
        EXPECT_EQ(words[1 + 2 * k], k ? buttons[k - 1] : 0u) << k;
        EXPECT_EQ(words[2 + 2 * k], buttons[k]) << k;
    }

    // Playback: the seed goes back into the generator, the words replace the live ones.
    app.GetRandom()->SetSeed(seed + 1);
    // The generator was set to seed + 1 just before, so the check after the loop proves that
    // playback put the file's seed back.
    CVRKTStage stage(&app, 0);
    stage.SetReplayMode(VRKTReplayPlayRequested);
    for (size_t k = 0; k < buttons.size(); ++k) {
        // The live word is cleared every frame, and playback overwrites both the current and the
        // previous word from the file.
        app.SetButtons(0);
        stage.ReplayStep();
        EXPECT_EQ(stage.GetReplayMode(), VRKTReplayPlaying);
        EXPECT_EQ(app.GetButtons(), buttons[k]) << k;
        EXPECT_EQ(app.GetPreviousButtons(), k ? buttons[k - 1] : 0u) << k;
    }
    EXPECT_EQ(app.GetRandom()->GetSeed(), seed);
    EXPECT_NE(app.GetNextSceneId(), VRKTSceneTitle);
    app.SetButtons(0);
    stage.ReplayStep();  // the end of the file ends the playback
    EXPECT_EQ(app.GetNextSceneId(), VRKTSceneTitle);
    stage.Release();
}

TEST_F(Replay, SeedOnlyAndTruncatedFilesEndThePlayback)
{
    struct Case { std::string bytes; int frames; uint32_t seed; uint32_t lastPrevious, lastCurrent; };
    // The frames column counts the steps up to the title request. The second file holds seed 77,
    // one whole frame (1, 2), one more word 3 and two stray bytes. Its second step reads previous
    // 3 and current 0 and then ends. Two bytes alone are not a whole seed, so the seed becomes 0.
    const Case cases[] = {
        { Bytes({ 77 }), 1, 77, 0, 0 },                      // only the seed: ends in the first frame
        { Bytes({ 77, 1, 2 }) + Bytes({ 3 }) + "\x04\x05", 2, 77, 3, 0 },  // a half word reads 0
        { "\x01\x02", 1, 0, 0, 0 },                          // no whole seed: seed 0
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("replay");
        std::filesystem::create_directories("replay");
        zvtest::WriteFile("replay/one.rep", c.bytes);
        app.SetNextScene(VRKTSceneNone);
        CVRKTStage stage(&app, 0);
        stage.SetReplayMode(VRKTReplayPlayRequested);
        for (int f = 0; f < c.frames; ++f) {
            EXPECT_NE(app.GetNextSceneId(), VRKTSceneTitle) << c.frames << " frame " << f;
            app.SetButtons(0);
            // The previous word is set to 0xABCD before each step, which shows that playback
            // overwrites it even on the frame that ends the file.
            app.SetPreviousButtons(0xABCD);
            stage.ReplayStep();
        }
        EXPECT_EQ(app.GetNextSceneId(), VRKTSceneTitle) << c.frames;
        EXPECT_EQ(app.GetRandom()->GetSeed(), c.seed) << c.frames;
        EXPECT_EQ(app.GetPreviousButtons(), c.lastPrevious) << c.frames;
        EXPECT_EQ(app.GetButtons(), c.lastCurrent) << c.frames;
        stage.Release();
    }
}

TEST_F(Replay, AReplayThatCannotBePlayedIsNamedInTheLogAndTheTitleFollows)
{
    struct Case {
        const char* name;
        std::string bytes;  // of replay/one.rep
        bool folder;        // replay/one.rep is a folder instead
        const char* logged;  // the log's line, or "" for a replay that plays
    };
    const std::string opened = "Err :リプレイファイル[.\\replay\\one.rep]を開けません。ErrorCode[FFFFFFF0]\n";
    const std::string empty =
        "Err :リプレイファイル[.\\replay\\one.rep]に再生できるフレームがありません。ErrorCode[FFFFFFF0]\n";
    // A replay plays only when it holds the seed and both words of one frame, which is 12 bytes.
    // At 8 bytes it is logged as empty, while 16 bytes play the first frame and end quietly.
    const Case cases[] = {
        { "a folder with a replay's name", "", true, opened.c_str() },
        { "an empty file", "", false, empty.c_str() },
        { "half a seed", "\x01\x02", false, empty.c_str() },
        { "only the seed", Bytes({ 77 }), false, empty.c_str() },
        { "the seed and half a frame", Bytes({ 77, 1 }), false, empty.c_str() },
        { "one whole frame", Bytes({ 77, 1, 2 }), false, "" },
        { "cut inside its second frame", Bytes({ 77, 1, 2, 3 }), false, "" },
    };
    std::string log = dir + "/replay.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("replay");
        std::filesystem::create_directories("replay");
        if (c.folder) {
            std::filesystem::create_directories("replay/one.rep");
        } else {
            zvtest::WriteFile("replay/one.rep", c.bytes);
        }
        // The log is reopened with an empty name before it is read, so each case checks only the
        // lines written during its own steps.
        MirqLogOpen(log.c_str(), 0);
        app.SetNextScene(VRKTSceneNone);
        CVRKTStage stage(&app, 0);
        stage.SetReplayMode(VRKTReplayPlayRequested);
        // Frames until the title is asked for, as the stage runs them.
        for (int f = 0; f < 3 && app.GetNextSceneId() != VRKTSceneTitle; ++f) {
            app.SetButtons(0);
            stage.ReplayStep();
        }
        stage.Release();
        MirqLogOpen("", 0);
        EXPECT_EQ(app.GetNextSceneId(), VRKTSceneTitle);
        EXPECT_EQ(zvtest::ReadFile(log, false), c.logged);
    }
    std::filesystem::remove_all("replay");
}

TEST_F(Replay, ALiveButtonEndsThePlayback)
{
    std::filesystem::create_directories("replay");
    // Seed 5, then the frames (0, 0x10) and (0x10, 0x10), so a playable frame is left when the
    // live 0x4 arrives.
    zvtest::WriteFile("replay/one.rep", Bytes({ 5, 0, 0x10, 0x10, 0x10 }));
    CVRKTStage stage(&app, 0);
    stage.SetReplayMode(VRKTReplayPlayRequested);
    app.SetButtons(0);
    stage.ReplayStep();
    EXPECT_NE(app.GetNextSceneId(), VRKTSceneTitle);
    app.SetButtons(0x4);
    stage.ReplayStep();
    EXPECT_EQ(app.GetNextSceneId(), VRKTSceneTitle);
    EXPECT_EQ(app.GetButtons(), 0x4u);  // the rest of the frame runs with the live word
    // The file is closed: it can be removed at once.
    std::error_code error;
    // The error_code overload reports a failed removal through its message instead of throwing.
    EXPECT_TRUE(std::filesystem::remove("replay/one.rep", error)) << error.message();
    // A step after the end must not read again from the closed file.
    stage.ReplayStep();  // nothing more to read
    stage.Release();
}

TEST_F(Replay, WithoutAReplayFolderRecordingMakesNoFileAndTheGameGoesOn)
{
    // A known seed shows that a recording which cannot start leaves the generator as it was.
    app.GetRandom()->SetSeed(1234);
    Record({ 0x10, 0x20 });
    EXPECT_TRUE(ReplayFiles().empty());
    EXPECT_FALSE(std::filesystem::exists("replay"));
    EXPECT_EQ(app.GetRandom()->GetSeed(), 1234u);  // the generator keeps its state
    EXPECT_EQ(app.GetButtons(), 0x20u);
}

TEST_F(Replay, ARecordingThatCannotBeMadeIsNamedInTheLogOnce)
{
    const char* const places[] = { "no replay folder", "a file in the folder's place" };
    std::string log = dir + "/replay.log";
    for (const char* place : places) {
        SCOPED_TRACE(place);
        std::filesystem::remove_all("replay");
        // The case is chosen by comparing pointers to the array entries, not string contents.
        if (place == places[1]) {
            zvtest::WriteFile("replay", "not a folder");
        }
        MirqLogOpen(log.c_str(), 0);
        Record({ 0x10, 0x20, 0x30 });
        MirqLogOpen("", 0);
        std::string text = zvtest::ReadFile(log, false);
        // The file's name holds the time it was asked for.
        const std::string head = "Err :リプレイファイル[.\\replay\\VRKT_";
        const std::string tail = ".rep]を作成できません。このゲームは記録されません。ErrorCode[FFFFFFF0]\n";
        EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
        ASSERT_GE(text.size(), head.size() + tail.size()) << text;
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
        // The only newline is the last character, so the three frames produced a single line.
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        EXPECT_EQ(app.GetButtons(), 0x30u);
    }
    std::filesystem::remove_all("replay");
}

TEST_F(Replay, WithoutAReplayFolderPlaybackLeavesTheCurrentFolderAndGoesToTheTitle)
{
    // Without a folder, the mode stays PlayRequested, so the later step tries again. That retry,
    // after an empty folder is made, still goes to the title and leaves the working folder where
    // it was.
    std::filesystem::path before = std::filesystem::current_path();
    CVRKTStage stage(&app, 0);
    stage.SetReplayMode(VRKTReplayPlayRequested);
    stage.ReplayStep();
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_EQ(app.GetNextSceneId(), VRKTSceneTitle);
    EXPECT_EQ(stage.GetReplayMode(), VRKTReplayPlayRequested);

    std::filesystem::create_directories("replay");  // a folder with no file in it
    app.SetNextScene(VRKTSceneNone);
    stage.ReplayStep();
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_EQ(app.GetNextSceneId(), VRKTSceneTitle);
}

TEST_F(Replay, PlaybackWithNoReplayToChooseSaysSoInTheLog)
{
    // Four layouts with no .rep file to choose, each expected to give the same log line.
    const char* const places[] = { "no replay folder", "an empty folder", "a file in the folder's place",
        "only other files" };
    std::string log = dir + "/replay.log";
    for (const char* place : places) {
        SCOPED_TRACE(place);
        std::filesystem::remove_all("replay");
        if (place == places[1]) {
            std::filesystem::create_directories("replay");
        } else if (place == places[2]) {
            zvtest::WriteFile("replay", "not a folder");
        } else if (place == places[3]) {
            std::filesystem::create_directories("replay");
            zvtest::WriteFile("replay/notes.txt", "x");
        }
        MirqLogOpen(log.c_str(), 0);
        app.SetNextScene(VRKTSceneNone);
        CVRKTStage stage(&app, 0);
        stage.SetReplayMode(VRKTReplayPlayRequested);
        stage.ReplayStep();
        stage.Release();
        MirqLogOpen("", 0);
        EXPECT_EQ(app.GetNextSceneId(), VRKTSceneTitle);
        EXPECT_EQ(zvtest::ReadFile(log, false),
            "Err :リプレイファイル[.\\replay\\*.rep]がありません。ErrorCode[FFFFFFF0]\n");
    }
    std::filesystem::remove_all("replay");
}

TEST_F(Replay, OfSeveralFilesOneIsChosenAndNamedInTheLog)
{
    std::filesystem::create_directories("replay");
    // Either file may be chosen, so the test accepts both seeds. It then checks that the log names
    // the matching file and that its first frame's button is the one in play.
    zvtest::WriteFile("replay/a.rep", Bytes({ 11, 0, 1 }));
    zvtest::WriteFile("replay/b.rep", Bytes({ 22, 0, 2 }));
    std::string log = dir + "/replay.log";
    MirqLogOpen(log.c_str(), 0);
    CVRKTStage stage(&app, 0);
    stage.SetReplayMode(VRKTReplayPlayRequested);
    app.SetButtons(0);
    stage.ReplayStep();
    MirqLogOpen("", 0);
    std::string text = zvtest::ReadFile(log, false);
    uint32_t seed = app.GetRandom()->GetSeed();
    ASSERT_TRUE(seed == 11 || seed == 22) << seed;
    EXPECT_EQ(text, seed == 11 ? "a.rep\n" : "b.rep\n");
    EXPECT_EQ(app.GetButtons(), seed == 11 ? 1u : 2u);
    stage.Release();
}

TEST_F(Replay, DeletingTheStageWithoutReleaseClosesTheRecording)
{
    std::filesystem::create_directories("replay");
    // The stage is made on the heap and deleted without Release. The two recorded frames should
    // still reach the file: 4 + 2 * 8 = 20 bytes.
    CVRKTStage* stage = new CVRKTStage(&app, 0);
    stage->SetReplayMode(VRKTReplayRecordRequested);
    app.SetButtons(0x8);
    stage->ReplayStep();
    stage->ReplayStep();
    delete stage;  // as the exit paths do
    std::vector<std::string> files = ReplayFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(zvtest::ReadFile(files[0]).size(), 4u + 16u);
}

TEST_F(Replay, TwoRecordingsInOneSecondLeaveTheSecond)
{
    std::filesystem::create_directories("replay");
    // Both within one second of the clock; a second boundary in between spoils a try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::filesystem::remove_all("replay");
        std::filesystem::create_directories("replay");
        std::time_t start = std::time(nullptr);
        Record({ 0x1 });
        Record({ 0x2, 0x3 });
        if (std::time(nullptr) == start) {
            break;
        }
    }
    std::vector<std::string> files = ReplayFiles();
    ASSERT_EQ(files.size(), 1u);
    std::vector<uint32_t> words = Words(zvtest::ReadFile(files[0]));
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[4], 0x3u);
}

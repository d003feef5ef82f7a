/*
 * Checks the error log: the table of coded messages, how a code and its argument become a line,
 * and how lines reach the log file. MirqLogOpen names the file, deletes any old copy and sets
 * whether lines get a time stamp. MirqLogWrite and MirqLogCode then append one line each, and
 * MirqLogFormatCode returns the same text without writing it. A later open replaces the earlier
 * file, so several tests end by opening an empty path, which leaves logging off for the tests that
 * follow. Each file test works in its own fresh folder.
 */
#include "MirqLog.h"
#include "support/TestSupport.h"

#include <cstring>
#include <set>

namespace {

// One row of kCases: a code, its argument and the exact line expected. useInt picks the address of
// intArg as the argument instead of stringArg, so a null stringArg with useInt false passes a null
// pointer.
struct CodeCase {
    uint32_t code;
    const char* stringArg;  // kind 5 argument, or null
    int intArg;
    bool useInt;
    const char* expected;
};

// Lines as written to the file (text mode), time stamps off.
const CodeCase kCases[] = {
    // warning level, no argument
    { 0x00020052, nullptr, 0, false, "Warn:Direct3Dデバイスの描画の開始処理に失敗しました。WarningCode[00020052]" },
    // information with a string: no suffix
    { 0x00030100, "letter.png", 0, false, "Info:画像ファイル[letter.png]の読込に成功しました。" },
    // tag and level disagree: the level decides the suffix
    { 0x00030006, nullptr, 0, false, "Warn:指定された画像IDが確保された範囲外です。ErrorCode[00030006]" },
    { 0x0004000A, nullptr, 0, false, "Info:アニメーションデータが存在しないので、アニメーションは行いません。WarningCode[0004000A]" },
    { 0x00010104, nullptr, 0, false, "Info:フォント生成に失敗しました。ErrorCode[00010104]" },
    // duplicates: first entry wins (the shader entries serve the script host too)
    { 0x00080106, nullptr, 3, true, "Info:ジョイスティックデバイス[3]の設定を開始します。" },
    { 0x00110001, "a.fx", 0, false, "Err:シェーダーファイルの読み込みに失敗しました。[a.fx]ErrorCode[00110001]" },
    { 0x00110004, "f", 0, false, "Err:シェーダーファイルが設定されていません。ErrorCode[00110004]" },
    // kind 2 with no conversion in its text
    { 0x000A0007, nullptr, 5, true, "Warn:既に解放されています。WarningCode[000A0007]" },
    { 0x00030101, nullptr, -42, true, "Info:  Width [-42]" },
    // a null int prints 0
    { 0x00030102, nullptr, 0, false, "Info:  Height[0]" },
    // generic code
    { 0xFFFFFFF0, "anything", 0, false, "Err :anythingErrorCode[FFFFFFF0]" },
    // a null string prints (null)
    { 0x00110005, nullptr, 0, false, "Err :スクリプトファイル[(null)]のロードに失敗しました。ErrorCode[00110005]" },
    // failed loads named with their file
    { 0x000B0001, "bgm\\title.ogg", 0, false, "Err :曲ファイル[bgm\\title.ogg]が読み込めません。ErrorCode[000B0001]" },
    { 0x0003000B, "title.png", 0, false, "Err :画像ファイル[title.png]が読み込めません。ErrorCode[0003000B]" },
    { 0x0004000B, "Arm", 0, false, "Err :ボーン[Arm]と同じ名前のフレームがありません。ErrorCode[0004000B]" },
    { 0x00110006, "script01.txt", 0, false, "Err :スクリプトリスト[script01.txt]が開けません。ErrorCode[00110006]" },
    { 0x00110007, "script01.txt", 0, false, "Err :スクリプトリスト[script01.txt]にスクリプト名がありません。ErrorCode[00110007]" },
    { 0x000B0002, "bgm\\Phase1.ogg", 0, false, "Err :曲ファイル[bgm\\Phase1.ogg]が途中で切れています。ErrorCode[000B0002]" },
    { 0x00110008, "enemy_dart.xtal", 0, false, "Err :スクリプトファイル[enemy_dart.xtal]には何も定義されていません。ErrorCode[00110008]" },
    { 0x00120001, "a.txt", 0, false, "Err :データファイル[a.txt]が開けません。ErrorCode[00120001]" },
    { 0x00120002, "a.txt", 0, false, "Err :データファイル[a.txt]に使える行がありません。ErrorCode[00120002]" },
    { 0x00120050, "a.txt", 0, false, "Warn:データファイル[a.txt]に使えない行があり、飛ばしました。WarningCode[00120050]" },
    { 0x00120051, "a.txt", 0, false, "Warn:データファイル[a.txt]は行の途中で終わっています。WarningCode[00120051]" },
    // unknown codes: three lines, lower-case hex
    { 0x00040006, nullptr, 0, false, "存在しないエラーコードです。\nライブラリの開発元に連絡して下さい。\nErrorCode[00040006]" },
    { 0xFFFFFFFF, nullptr, 0, false, "存在しないエラーコードです。\nライブラリの開発元に連絡して下さい。\nErrorCode[ffffffff]" },
    { 0x0002000A, nullptr, 0, false, "Err :レンダーテクスチャとサーフェースの関連付けに失敗しました。ErrorCode[0002000A]" },
};

std::string LogPath(const std::string& dir)
{
    // Every file test logs to this one name inside its own fresh folder.
    return dir + "/test.log";
}

} // namespace

// Checks the table's size, the code at each boundary between its groups, and that every entry has
// a level from 1 to 3.
TEST(MirqLog, TableHasEveryEntryInOrder)
{
    // The 116 coded entries, the four failed-load names added behind them, the six files
    // that cannot be used after those, the generic code.
    EXPECT_EQ(MirqErrorTableCount, 127);
    EXPECT_EQ(MirqErrorTable[0].code, 0x00010001);
    EXPECT_EQ(MirqErrorTable[115].code, 0x00110005);
    EXPECT_EQ(MirqErrorTable[116].code, 0x0003000B);
    EXPECT_EQ(MirqErrorTable[119].code, 0x00110007);
    EXPECT_EQ(MirqErrorTable[120].code, 0x000B0002);
    EXPECT_EQ(MirqErrorTable[125].code, 0x00120051);
    // Codes are stored as signed 32-bit values, so 0xFFFFFFF0 is compared after the cast, as -16.
    EXPECT_EQ(MirqErrorTable[126].code, static_cast<int32_t>(0xFFFFFFF0));
    // Index 127 is one past the counted entries and reads as code -1, so the table carries an end
    // entry beyond MirqErrorTableCount.
    EXPECT_EQ(MirqErrorTable[127].code, -1);
    std::set<int> kinds;
    for (int i = 0; i < MirqErrorTableCount; ++i) {
        kinds.insert(MirqErrorTable[i].argKind);
        EXPECT_GE(MirqErrorTable[i].level, 1);
        EXPECT_LE(MirqErrorTable[i].level, 3);
    }
    // The table uses only kinds 0, 2 and 5; the other kinds are tried through MirqLogFormatEntry
    // at the end of the file.
    EXPECT_EQ(kinds, (std::set<int>{ 0, 2, 5 }));
}

// Each case is formatted and also written, so the file must hold exactly the formatted lines in
// order, one per newline. The open passed 0, so there are no time stamps.
TEST(MirqLog, CodedLinesAreExact)
{
    std::string dir = zvtest::FreshDir();
    MirqLogOpen(LogPath(dir).c_str(), 0);
    std::string expected;
    for (const CodeCase& c : kCases) {
        // The entry's kind alone decides how the argument is read: an int goes by address, a
        // string as itself, both through the same void pointer.
        const void* arg = c.useInt ? static_cast<const void*>(&c.intArg) : c.stringArg;
        // The context "Ctx::Op" appears in none of these lines, because every table entry formats
        // its own text over it.
        EXPECT_EQ(MirqLogFormatCode(static_cast<int32_t>(c.code), "Ctx::Op", arg), c.expected) << std::hex << c.code;
        MirqLogCode(static_cast<int32_t>(c.code), "Ctx::Op", arg);
        expected += std::string(c.expected) + "\n";
    }
    EXPECT_EQ(zvtest::ReadFile(LogPath(dir), false), expected);
}

// Each write adds its text and a newline; a null text is written as (null) rather than skipped.
TEST(MirqLog, WriteAppendsLinesAndNullPrintsNull)
{
    std::string dir = zvtest::FreshDir();
    MirqLogOpen(LogPath(dir).c_str(), 0);
    MirqLogWrite("first");
    MirqLogWrite(nullptr);
    MirqLogWrite("[Scene] 日本語");
    EXPECT_EQ(zvtest::ReadFile(LogPath(dir), false), "first\n(null)\n[Scene] 日本語\n");
}

// Opening removes an existing file at once, before any write. Opening a path with no file is not
// an error; the first write creates the file.
TEST(MirqLog, OpenDeletesTheOldFileAndMissingFileIsNoError)
{
    std::string dir = zvtest::FreshDir();
    zvtest::WriteFile(LogPath(dir), "old run\n");
    MirqLogOpen(LogPath(dir).c_str(), 0);
    EXPECT_FALSE(zvtest::FileExists(LogPath(dir)));
    MirqLogWrite("new");
    EXPECT_EQ(zvtest::ReadFile(LogPath(dir), false), "new\n");
    // A second open moves logging to the new path.
    std::string other = dir + "/none.log";
    MirqLogOpen(other.c_str(), 0);
    MirqLogWrite("x");
    EXPECT_EQ(zvtest::ReadFile(other, false), "x\n");
}

// With an empty path or an unreachable folder, writes are dropped without failing, and the missing
// folders are not created.
TEST(MirqLog, NothingIsWrittenBeforeOpenOrWithoutWritableFile)
{
    MirqLogOpen("", 0);  // the state before any open: empty path
    MirqLogWrite("lost");
    MirqLogCode(0x00020052, nullptr, nullptr);
    std::string dir = zvtest::FreshDir();
    MirqLogOpen((dir + "/no/such/folder/x.log").c_str(), 0);
    MirqLogWrite("lost too");  // must not fail
    EXPECT_FALSE(zvtest::FileExists(dir + "/no"));
}

// With flag 1, every line, plain or coded, starts with a date and time: '/' at offsets 4 and 7, a
// space at 10, ':' at 13, and the text after a space at 19.
TEST(MirqLog, TimeStampPrefix)
{
    std::string dir = zvtest::FreshDir();
    MirqLogOpen(LogPath(dir).c_str(), 1);
    MirqLogWrite("stamped");
    MirqLogCode(0x00020052, nullptr, nullptr);
    std::string text = zvtest::ReadFile(LogPath(dir), false);
    // 2010/08/20 04:52:54 stamped
    ASSERT_GE(text.size(), 20u);
    for (int i : { 4, 7 }) {
        EXPECT_EQ(text[i], '/');
    }
    EXPECT_EQ(text[10], ' ');
    EXPECT_EQ(text[13], ':');
    EXPECT_EQ(text.substr(19, 9), " stamped\n");
    size_t second = text.find('\n') + 1;
    // The second line's stamp is skipped the same way, 19 characters past the first newline.
    EXPECT_EQ(text.substr(second + 19), " Warn:Direct3Dデバイスの描画の開始処理に失敗しました。WarningCode[00020052]\n");
    // Turns logging off again so later tests do not write into this folder.
    MirqLogOpen("", 0);
}

// A 1500-character path is refused rather than cut short. A 5000-character context and argument
// are trimmed so the line stays under 2048 bytes, and the level prefix and code suffix survive.
TEST(MirqLog, LongInputsAreBounded)
{
    std::string dir = zvtest::FreshDir();
    std::string longPath = dir + "/" + std::string(1500, 'a');
    MirqLogOpen(longPath.c_str(), 0);  // too long: no log, nothing overruns
    std::string huge(5000, 'x');
    std::string line = MirqLogFormatCode(static_cast<int32_t>(0xFFFFFFF0), huge.c_str(), huge.c_str());
    EXPECT_LT(line.size(), 2048u);
    EXPECT_EQ(line.substr(line.size() - 19), "ErrorCode[FFFFFFF0]");
    EXPECT_EQ(line.substr(0, 5), "Err :");
    MirqLogOpen("", 0);
}

// The first 1023 characters of the path name victim.log in the same folder. An open that kept only
// those characters would delete the victim and then append to it. Logging must stop instead:
// "before" stays in the first file and nothing is written anywhere else.
TEST(MirqLog, APathTooLongForTheBufferTurnsLoggingOffAndDeletesNothing)
{
    std::string dir = zvtest::FreshDir();
    std::string first = LogPath(dir);
    std::string victim = dir + "/victim.log";
    zvtest::WriteFile(victim, "keep\n", false);
    // 1023 characters that name the victim, then one more.
    std::string cut = dir + "/";
    // Each "./" adds two characters, so an odd gap is first closed with one extra slash, which the
    // path treats as a single one. For example, a gap of 11 becomes 10 and is filled by five "./".
    if ((1023 - cut.size() - std::strlen("victim.log")) % 2 != 0) {
        cut += "/";
    }
    while (cut.size() + std::strlen("victim.log") < 1023) {
        cut += "./";
    }
    cut += "victim.log";
    ASSERT_EQ(cut.size(), 1023u);
    // At 1024 characters, the path no longer fits the 1023-character limit.
    std::string tooLong = cut + "x";

    MirqLogOpen(first.c_str(), 0);
    MirqLogWrite("before");
    MirqLogOpen(tooLong.c_str(), 0);
    MirqLogWrite("after");
    MirqLogCode(0x00020052, nullptr, nullptr);
    EXPECT_EQ(zvtest::ReadFile(victim, false), "keep\n");
    EXPECT_EQ(zvtest::ReadFile(first, false), "before\n");
    EXPECT_FALSE(zvtest::FileExists(victim + "x"));
    MirqLogOpen("", 0);
}

// MirqLogFormatEntry formats an entry given directly, so kinds no table entry uses can be tried.
TEST(MirqLog, ContextIsKeptOnlyWhereNoTextIsFormatted)
{
    // Every table entry formats its text over the context.
    EXPECT_EQ(MirqLogFormatCode(0x00010100, "CVRKT::Init", nullptr), "Info:メインループを開始します。");
    // A null context changes nothing where the entry formats its own text.
    EXPECT_EQ(MirqLogFormatCode(0x00010100, nullptr, nullptr), "Info:メインループを開始します。");
    // The kinds no entry uses format nothing: the context stays, the suffix follows it.
    struct Case { uint8_t kind; uint8_t level; const char* context; const char* expected; };
    // For these kinds the context is kept as it stands, followed by a suffix that depends on the
    // level: ErrorCode for errors, WarningCode for warnings and none for information. With kind 9
    // and no context, only the suffix is left.
    const Case cases[] = {
        { MirqErrorArgChar, MirqErrorLevelError, "CVRKT::Init", "CVRKT::InitErrorCode[00AB0001]" },
        { MirqErrorArgIntValue, MirqErrorLevelWarning, "CVRKT::Init", "CVRKT::InitWarningCode[00AB0001]" },
        { MirqErrorArgRaw, MirqErrorLevelInfo, "CVRKT::Init", "CVRKT::Init" },
        { MirqErrorArgString2, MirqErrorLevelError, "CVRKT::Init", "CVRKT::InitErrorCode[00AB0001]" },
        { 9, MirqErrorLevelError, nullptr, "ErrorCode[00AB0001]" },
    };
    // The value 5 is passed in each case, yet "text %d" never shows in the expected lines.
    const int32_t value = 5;
    for (const Case& c : cases) {
        const MirqErrorEntry entry = { 0x00AB0001, c.level, c.kind, "text %d" };
        EXPECT_EQ(MirqLogFormatEntry(entry, c.context, &value), c.expected) << int(c.kind);
    }
}

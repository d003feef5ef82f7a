// Real keys through the X server: xdotool focuses the test's window and holds a key.
// Registered with the "focus" lock so no other test takes the focus meanwhile.
#include "MirqInput.h"
#include "MirqLog.h"
#include "MirqWindowBase.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <string>

namespace {

// The test's folder as the Unix side sees it (drive Z: is the Unix root under Wine).
std::string UnixPath(std::string path)
{
    if (path.size() < 2 || (path[0] != 'Z' && path[0] != 'z') || path[1] != ':') {
        return std::string();
    }
    path.erase(0, 2);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

// Runs a Unix command line through /bin/sh. Wine starts Unix programs without a process
// handle to wait on, so the shell leaves the exit code in a file and the test waits for it.
int RunUnix(const std::string& dir, const std::string& command)
{
    static int serial = 0;
    std::string name = "unix-" + std::to_string(++serial);
    std::string unixDir = UnixPath(dir);
    if (unixDir.empty()) {
        return -1;
    }
    std::string line = "/bin/sh -c \"" + command + "; echo $? > '" + unixDir + "/" + name
        + ".tmp' && mv '" + unixDir + "/" + name + ".tmp' '" + unixDir + "/" + name + ".rc'\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return -1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::string result = dir + "\\" + name + ".rc";
    for (int i = 0; i < 3000; ++i) {
        if (zvtest::FileExists(result)) {
            return std::atoi(zvtest::ReadFile(result).c_str());
        }
        Sleep(10);
    }
    return -1;
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class InputKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = zvtest::FreshDir();
        log = dir + "/input.log";
        MirqLogOpen(log.c_str(), 0);
        caption = "zv-input-" + std::to_string(GetCurrentProcessId());
        window.SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        ASSERT_EQ(window.CreateMainWindow("ZvInputTest", caption.c_str(), 320, 240, 101), 0);
        ShowWindow(window.GetWindow(), SW_SHOWNORMAL);
        UpdateWindow(window.GetWindow());
        PumpMessages();
    }
    void TearDown() override
    {
        // An X key left down would stay down for every later test on this display.
        Run("/usr/bin/xdotool keyup z");
        input.Release();
        if (window.GetWindow()) {
            DestroyWindow(window.GetWindow());
        }
        UnregisterClassA("ZvInputTest", GetModuleHandleA(nullptr));
    }

    int Run(const std::string& command) { return RunUnix(dir, command); }

    bool Focus(const std::string& name)
    {
        // Bounded: a window that never shows must not leave xdotool waiting for it.
        return Run("/usr/bin/timeout 20 /usr/bin/xdotool search --sync --onlyvisible --name " + name
                   + " windowfocus --sync") == 0;
    }

    // Focuses the window and holds Z down until a frame reads it. Windows of other tests
    // come and go meanwhile: they take the focus, or vanish while xdotool walks the window
    // tree (it then fails). Release, focus and press again.
    bool HoldZ()
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            Run("/usr/bin/xdotool keyup z");
            if (!Focus(caption) || Run("/usr/bin/xdotool keydown z") != 0) {
                continue;
            }
            if (UpdateUntilZ(0x80, 200)) {
                return true;
            }
        }
        return false;
    }

    // Reads frames until Z shows as wanted; false when it never does.
    bool UpdateUntilZ(uint8_t wanted, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            PumpMessages();
            const uint8_t* keys = input.Update();
            if (keys && keys[DIK_Z] == wanted) {
                return true;
            }
            Sleep(5);
        }
        return false;
    }

    CMirqWindowBase window;
    CMirqInput input;
    std::string dir;
    std::string log;
    std::string caption;
};

} // namespace

TEST_F(InputKeyboard, HeldKeyShowsNowAndInThePreviousCopyOneFrameLater)
{
    ASSERT_EQ(input.Initialize(window.GetInstance(), window.GetWindow()), 1);
    ASSERT_TRUE(HoldZ());
    EXPECT_EQ(input.GetPreviousKeyState()[DIK_Z], 0);

    const uint8_t* keys = input.Update();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(input.GetPreviousKeyState()[DIK_Z], 0x80);
    EXPECT_EQ(keys[DIK_X], 0);

    ASSERT_EQ(Run("/usr/bin/xdotool keyup z"), 0);
    EXPECT_TRUE(UpdateUntilZ(0, 400));
    EXPECT_EQ(input.GetPreviousKeyState()[DIK_Z], 0x80);
}

TEST_F(InputKeyboard, AKeyHeldWhileTheFocusGoesElsewhereDoesNotStick)
{
    ASSERT_EQ(input.Initialize(window.GetInstance(), window.GetWindow()), 1);
    ASSERT_TRUE(HoldZ());
    std::string otherCaption = caption + "-other";
    HWND other = CreateWindowExA(0, "STATIC", otherCaption.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 400, 0, 200, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    PumpMessages();
    bool focused = false;
    for (int attempt = 0; attempt < 10 && !focused; ++attempt) {
        focused = Focus(otherCaption);
    }
    ASSERT_TRUE(focused);
    // Z is still down on the X server, but the game's window no longer reads the keyboard.
    EXPECT_TRUE(UpdateUntilZ(0, 400));
    DestroyWindow(other);
}

TEST_F(InputKeyboard, NoJoystickAttachedIsNoFailure)
{
    ASSERT_EQ(input.Initialize(window.GetInstance(), window.GetWindow()), 1);
    EXPECT_EQ(input.GetJoyCount(), 0);
    EXPECT_EQ(input.GetJoyButtonCount(MIRQ_INPUT_ALL_JOYSTICKS), 0);
    MirqJoyState all;
    all.Button[4] = 1;
    input.GetJoyButton(&all, MIRQ_INPUT_ALL_JOYSTICKS);
    EXPECT_EQ(all.Button[4], 0);
    EXPECT_NE(input.Update(), nullptr);
    EXPECT_EQ(input.Release(), 1);
    EXPECT_EQ(zvtest::ReadFile(log, false),
              "Info:DirectInput8インスタンスの作成に成功しました。\n"
              "Info:キーボードデバイスの作成に成功しました。\n"
              "Info:キーボードデバイスのフォーマット設定に成功しました。\n"
              "Info:キーボードデバイスの協調モード設定に成功しました。\n"
              "Info:ジョイスティックデバイスの接続数：0\n"
              "Info:キーボードデバイスを解放しました。\n"
              "Info:DirectInput8インスタンスの解放に成功しました。\n");
}

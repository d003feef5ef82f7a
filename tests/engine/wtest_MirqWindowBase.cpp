/*
 * Drives real Win32 windows through CRecordingWindow, a subclass of CMirqWindowBase that records
 * every message reaching its WndProc and traces each Update and Render call as a letter. The tests
 * check that CreateMainWindow makes a window with the exact client size requested and ties it to
 * the object through the "MIRQ_WINDOW" property and StaticWndProc. They also check that MainLoop
 * runs one Update, then one Render, per idle pass until the window is gone, which codes the
 * creation failures return, and that Attach and Detach subclass an existing window and then undo
 * it. Each test registers its own class name, because a name registered once stays taken for the
 * rest of the process.
 */
#include "MirqWindowBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Forwards every message to the base after recording it, except that with refuseCreate set it
// answers WM_NCCREATE with FALSE itself, which makes the system abandon the window.
class CRecordingWindow : public CMirqWindowBase {
public:
    LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(message);
        if (message == WM_NCCREATE && refuseCreate) {
            return FALSE;
        }
        return CMirqWindowBase::WndProc(window, message, wParam, lParam);
    }
    // Counts passes; on the pass where the count reaches destroyAt it destroys its own window from
    // inside the loop, so with 3 the loop sees exactly three Updates.
    int Update() override
    {
        trace += 'U';
        if (++updates == destroyAt) {
            DestroyWindow(m_window);
        }
        return 1;
    }
    int Render() override
    {
        trace += 'R';
        return 1;
    }

    std::vector<UINT> messages;
    std::string trace;
    int updates = 0;
    int destroyAt = 3;
    bool refuseCreate = false;
};

// The executable's own module handle, used as the instance for every class and window in these
// tests.
HINSTANCE Instance()
{
    return GetModuleHandleA(nullptr);
}

} // namespace

TEST(MirqWindowBase, CreatesExactClientAreaAndAttachesOnNcCreate)
{
    CRecordingWindow w;
    EXPECT_EQ(w.SetInstance(Instance(), nullptr, nullptr, SW_SHOWNORMAL), 0);
    // Only this test uses "ZvTestClassA"; registering a name that is already taken fails, as the
    // third test shows.
    ASSERT_EQ(w.CreateMainWindow("ZvTestClassA", "caption", 800, 600, 101), 0);
    RECT client;
    ASSERT_TRUE(GetClientRect(w.GetWindow(), &client));
    EXPECT_EQ(client.right - client.left, 800);
    EXPECT_EQ(client.bottom - client.top, 600);
    // Width over height of the client area: 800 / 600, about 1.333.
    EXPECT_FLOAT_EQ(w.GetAspect(), 800.0f / 600.0f);
    ASSERT_FALSE(w.messages.empty());
    // WM_GETMINMAXINFO comes before WM_NCCREATE and went to DefWindowProc.
    EXPECT_EQ(w.messages.front(), static_cast<UINT>(WM_NCCREATE));
    // A window that CreateMainWindow made has no earlier procedure to chain to.
    EXPECT_EQ(w.GetPreviousProc(), nullptr);
    EXPECT_EQ(GetPropA(w.GetWindow(), "MIRQ_WINDOW"), &w);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w.GetWindow(), GWLP_WNDPROC)),
              &CMirqWindowBase::StaticWndProc);
    DestroyWindow(w.GetWindow());
    // Detach on WM_DESTROY removed the property, so WM_NCDESTROY no longer reaches the object.
    EXPECT_EQ(w.messages.back(), static_cast<UINT>(WM_DESTROY));
}

TEST(MirqWindowBase, LoopRunsOneUpdateAndRenderPerIdlePassAndStopsAfterDestroy)
{
    CRecordingWindow w;
    w.SetInstance(Instance(), nullptr, nullptr, SW_SHOWNORMAL);
    ASSERT_EQ(w.CreateMainWindow("ZvTestClassB", "caption", 320, 240, 101), 0);
    w.destroyAt = 3;
    EXPECT_EQ(w.MainLoop(), 0);
    // The pass that destroyed the window still renders; no Update after it.
    EXPECT_EQ(w.trace, "URURUR");
}

TEST(MirqWindowBase, CreateReportsClassAndWindowFailures)
{
    CRecordingWindow first;
    first.SetInstance(Instance(), nullptr, nullptr, SW_HIDE);
    ASSERT_EQ(first.CreateMainWindow("ZvTestClassC", "one", 100, 100, 101), 0);
    CRecordingWindow second;
    second.SetInstance(Instance(), nullptr, nullptr, SW_HIDE);
    // The first object still holds the class name, so the second registration fails and the test
    // expects 0x10001; the first window is destroyed only afterwards.
    EXPECT_EQ(second.CreateMainWindow("ZvTestClassC", "two", 100, 100, 101), 0x10001);
    DestroyWindow(first.GetWindow());

    // A window procedure that refuses WM_NCCREATE makes the window's creation fail.
    CRecordingWindow refused;
    refused.refuseCreate = true;
    refused.SetInstance(Instance(), nullptr, nullptr, SW_HIDE);
    EXPECT_EQ(refused.CreateMainWindow("ZvTestClassD", "three", 100, 100, 101), 0x10002);
    // After the failure the object holds no window handle.
    EXPECT_EQ(refused.GetWindow(), nullptr);
    ASSERT_FALSE(refused.messages.empty());
    EXPECT_EQ(refused.messages.front(), static_cast<UINT>(WM_NCCREATE));
}

namespace {

// Counts the messages OldProc handled; a plain function has no object to keep the count in.
int g_oldProcCalls;

// Answers WM_USER + 7 with 77, a value DefWindowProc would not give, so the test can tell that the
// message reached this procedure.
LRESULT CALLBACK OldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 7) {
        ++g_oldProcCalls;
        return 77;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

TEST(MirqWindowBase, AttachSubclassesAnExistingWindowAndDetachRestoresIt)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = OldProc;
    wc.hInstance = Instance();
    wc.lpszClassName = "ZvTestPlain";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND plain = CreateWindowA("ZvTestPlain", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, Instance(), nullptr);
    ASSERT_NE(plain, nullptr);

    CRecordingWindow w;
    // Neither call attaches anything: there is nothing to detach yet, and a null window is refused
    // with 0.
    EXPECT_EQ(w.Detach(), 0);       // nothing attached yet
    EXPECT_EQ(w.Attach(nullptr), 0);
    EXPECT_EQ(w.Attach(plain), 1);
    // Attach records the procedure it replaced, so that unhandled messages can be chained to it.
    EXPECT_EQ(w.GetPreviousProc(), &OldProc);
    // The message goes to StaticWndProc and is recorded by the object, and the base WndProc passes
    // it on to OldProc, whose 77 comes back.
    EXPECT_EQ(SendMessageA(plain, WM_USER + 7, 0, 0), 77);  // through WndProc to the old one
    EXPECT_EQ(g_oldProcCalls, 1);
    EXPECT_EQ(w.messages.back(), static_cast<UINT>(WM_USER + 7));
    EXPECT_EQ(w.Detach(), 1);
    // Detach puts OldProc back and removes the property, leaving the window as it was before
    // Attach.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(plain, GWLP_WNDPROC)), &OldProc);
    EXPECT_EQ(GetPropA(plain, "MIRQ_WINDOW"), nullptr);
    DestroyWindow(plain);
}

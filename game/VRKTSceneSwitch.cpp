// Scene switching: immediate, delayed behind a fade, or threaded behind the loading screen.
#include "MirqLogCodes.h"
#include "VRKT.h"

#include "MirqLog.h"
#include "VRKTLoading.h"
#include "VRKTSceneBase.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

// Records the target only; ChangeScene acts on it only when it differs from m_currentSceneId, so
// setting the current id again changes nothing.
void CVRKT::SetNextScene(int32_t id)
{
    if (m_settings.Debug == 1) {
        char line[64];
        std::snprintf(line, sizeof(line), "遷移先シーンID設定：%d", id);
        MirqLogWrite(line);
    }
    m_nextSceneId = id;
}

// The target goes to m_pendingSceneId, not m_nextSceneId, and m_delayedSwitch marks a switch that
// waits on a countdown with both fade flags cleared. m_fadeLength keeps the full length while
// m_fadeCounter counts down; frames 60 sets both to 60.
void CVRKT::SetNextSceneDelayed(int32_t id, int32_t frames)
{
    if (m_settings.Debug == 1) {
        char line[96];
        std::snprintf(line, sizeof(line), "遷移先シーンID設定：%d  遷移前時間：%d", id, frames);
        MirqLogWrite(line);
    }
    m_pendingSceneId = id;
    m_delayedSwitch = 1;
    m_fadeIn = 0;
    m_fadeOut = 0;
    // A length of 0 or less ends at the next Update's fade step.
    m_fadeLength = m_fadeCounter = frames;
}

// The old scene is released and deleted before the new one is made, so two scenes never exist at
// once.
void CVRKT::ChangeScene()
{
    if (m_currentSceneId == m_nextSceneId) {
        return;
    }
    if (m_scene) {
        m_scene->Release();
        delete m_scene;
        m_scene = nullptr;
    }
    // The quit id destroys the window and leaves m_scene null, so the Init and load steps below
    // are skipped.
    if (m_nextSceneId == VRKTSceneQuit) {
        DestroyWindow(m_window);
    } else {
        // CreateScene may return null when allocation fails; the scene is then simply absent, and
        // the current id still advances below.
        m_scene = CreateScene(m_nextSceneId);
    }
    if (m_scene) {
        m_scene->Init();
        // When IsLoading reports true after Init, Load runs on a worker thread behind a loading
        // screen; otherwise it runs here on the calling thread.
        if (IsLoading()) {
            if (m_settings.Debug == 1) {
                MirqLogWrite("動的ローディング開始");
            }
            // A failed allocation leaves no loading screen, but the thread is still started.
            m_loadingScreen = new (std::nothrow) CVRKTLoading(this, 0);
            if (m_loadingScreen) {
                m_loadingScreen->Init();
            }
            // Cleared before the thread exists, so EndThreadedLoad cannot act on a finished flag
            // left over from an earlier load.
            SetLoadFinished(false);
            m_loaderThread = CreateThread(nullptr, 0, LoaderThread, this, 0, &m_loaderThreadId);
            if (m_loaderThread) {
                SetLoading(true);
            } else {
                // No thread: load at once rather than wait on the loading screen for ever.
                SetLoading(false);
                DeleteLoadingScreen();
                LoadScene();
                StartFadeIn(120);
            }
        } else {
            if (m_settings.Debug == 1) {
                char line[96];
                std::snprintf(line, sizeof(line), "即時シーン遷移：%d→%d", m_currentSceneId, m_nextSceneId);
                MirqLogWrite(line);
            }
            LoadScene();
            StartFadeIn(120);
        }
    }
    // Reached on every path past the early return, including quit and a failed creation, so the
    // same id does not start another switch.
    m_currentSceneId = m_nextSceneId;
}

// The finished flag is set only after LoadScene returns, and LoadScene catches every exception, so
// any load that returns ends with the flag set.
DWORD WINAPI CVRKT::LoaderThread(LPVOID param)
{
    CVRKT* app = static_cast<CVRKT*>(param);
    if (!app) {
        return 0;
    }
    app->LoadScene();
    app->SetLoadFinished(true);
    return 0;
}

// Runs on the main thread for an immediate switch and on the worker for a threaded one.
void CVRKT::LoadScene()
{
    if (!m_scene) {
        return;
    }
    // An exception must not end the program, nor leave the lock held for the next threaded
    // load to wait on for ever.
    int depth = GetLockDepth();
    try {
        m_scene->Load();
    } catch (const std::exception& e) {
        std::string text = std::string("シーンの読込中に例外が発生しました。[") + e.what() + "]";
        MirqLogCode(MIRQ_CODE_MESSAGE, nullptr, text.c_str());
    } catch (...) {
        MirqLogCode(MIRQ_CODE_MESSAGE, nullptr, "シーンの読込中に例外が発生しました。");
    }
    UnlockTo(depth);
}

// Meant to be polled: it returns at once until the worker has set the finished flag.
void CVRKT::EndThreadedLoad()
{
    if (!IsLoadFinished()) {
        return;
    }
    if (m_loaderThread) {
        // The worker has already set the flag and has only to return, so the wait is bounded at
        // 1000 ms; the handle is closed whatever the wait returns.
        WaitForSingleObject(m_loaderThread, 1000);
        CloseHandle(m_loaderThread);
        m_loaderThread = nullptr;
    }
    SetLoading(false);
    // Clearing the flag makes later calls return early until the next threaded load.
    SetLoadFinished(false);
    StartFadeIn(120);
    DeleteLoadingScreen();
    if (m_settings.Debug == 1) {
        MirqLogWrite("ローディングクラス破棄");
    }
}

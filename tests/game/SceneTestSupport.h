// Scenes that record what the application calls on them, and an application that makes them.
#pragma once
#include "MirqInput.h"
#include "VRKT.h"
#include "VRKTLoading.h"
#include "VRKTLockScope.h"
#include "VRKTSceneBase.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace zvgame {

// The processor time of the whole process, its threads together, in milliseconds. A wait
// that must end a hang bounds this rather than the clock, which a loaded machine stretches
// while the work stays the same.
inline uint64_t ProcessCpuMilliseconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return 0;
    }
    auto ms = [](const FILETIME& t) {
        return ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000;
    };
    return ms(kernel) + ms(user);
}

// Sleeps until done() holds, or the process has spent cpuMilliseconds more of processor
// time; tells whether done() held. A wait blocked with nothing running is left to the test's
// timeout.
template <typename Done>
bool WaitWithinCpu(Done done, uint64_t cpuMilliseconds)
{
    const uint64_t start = ProcessCpuMilliseconds();
    while (!done()) {
        if (ProcessCpuMilliseconds() - start > cpuMilliseconds) {
            return done();
        }
        Sleep(1);
    }
    return true;
}

struct Journal {
    std::vector<std::string> events;
    void Add(const std::string& e) { events.push_back(e); }
    std::string Joined() const
    {
        std::string all;
        for (const std::string& e : events) {
            all += e + " ";
        }
        return all;
    }
};

class CRecordingScene : public CVRKTSceneBase {
public:
    CRecordingScene(CVRKT* app, int32_t id, Journal* journal, bool threaded)
        : CVRKTSceneBase(app, 0), m_id(id), m_journal(journal), m_threaded(threaded)
    {
    }
    ~CRecordingScene() override { Log("delete"); }

    int Init() override
    {
        Log("init");
        if (m_threaded) {
            m_app->SetLoading(true);
        }
        return CVRKTSceneBase::Init();
    }
    int Load() override
    {
        while (holdLoad.load()) {
            Sleep(1);
        }
        // As a scene's own Load does around each batch it makes on the loader thread.
        CVRKTLockScope lock(m_app);
        Log("load");
        return 0;
    }
    int Release() override { Log("release"); return 0; }
    int Update() override { Log("update"); ++Timer; return updateResult; }
    int UpdateAfter() override { Log("after"); return 0; }
    int OnScriptReload() override { Log("reload"); return 0; }

    static inline std::atomic<bool> holdLoad{ false };
    int updateResult = 0;

private:
    void Log(const char* what) { m_journal->Add(std::string(what) + ":" + std::to_string(m_id)); }

    int32_t m_id;
    Journal* m_journal;
    bool m_threaded;
};

// The keyboard as a test sets it: the key states the application reads each frame.
class CKeyInput : public CMirqInput {
public:
    const uint8_t* Update() override { return keys; }
    uint8_t keys[256] = {};
};

class CTestApp : public CVRKT {
public:
    CVRKTSceneBase* CreateScene(int32_t id) override
    {
        return new CRecordingScene(this, id, &journal, id == VRKTSceneStageRecord || id == VRKTSceneStageReplay);
    }
    // The application reads its keys from the returned object, which it owns.
    CKeyInput* UseKeyInput()
    {
        delete m_input;
        CKeyInput* input = new CKeyInput;
        m_input = input;
        return input;
    }
    // Puts a loading screen of the test's own in place of the one a threaded load made.
    void ReplaceLoadingScreen(CVRKTLoading* screen)
    {
        DeleteLoadingScreen();
        m_loadingScreen = screen;
    }
    using CVRKT::m_fadeIn;
    using CVRKT::m_fadeLength;
    using CVRKT::m_loaderThread;
    using CVRKT::m_settings;
    Journal journal;
};

} // namespace zvgame

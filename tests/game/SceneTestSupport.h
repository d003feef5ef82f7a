// Scenes that record what the application calls on them, and an application that makes them.
#pragma once
#include "VRKT.h"
#include "VRKTSceneBase.h"

#include <atomic>
#include <string>
#include <vector>

namespace zvgame {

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
        Log("load");
        return 0;
    }
    int Release() override { Log("release"); return 0; }
    int Update() override { Log("update"); ++Timer; return updateResult; }
    int UpdateAfter() override { Log("after"); return 0; }

    static inline std::atomic<bool> holdLoad{ false };
    int updateResult = 0;

private:
    void Log(const char* what) { m_journal->Add(std::string(what) + ":" + std::to_string(m_id)); }

    int32_t m_id;
    Journal* m_journal;
    bool m_threaded;
};


class CTestApp : public CVRKT {
public:
    CVRKTSceneBase* CreateScene(int32_t id) override
    {
        return new CRecordingScene(this, id, &journal, id == VRKTSceneStageRecord || id == VRKTSceneStageReplay);
    }
    using CVRKT::m_fadeIn;
    using CVRKT::m_fadeLength;
    using CVRKT::m_loaderThread;
    using CVRKT::m_settings;
    Journal journal;
};

} // namespace zvgame

// A stage whose objects are stand-ins that write what the stage calls on them into one
// journal, and a fixture that runs it on an application without a window or device, with
// a stage script of the test's own.
#pragma once
#include "MirqCamera.h"
#include "MirqScript.h"
#include "VRKT.h"
#include "VRKTBGControl.h"
#include "VRKTEnemyControl.h"
#include "VRKTEnemyShotControl.h"
#include "VRKTItem.h"
#include "VRKTLightTrack.h"
#include "VRKTMyShip.h"
#include "VRKTPlacementTable.h"
#include "VRKTPowerView.h"
#include "VRKTStage.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <string>

namespace zvstage {

// A background whose camera looks from the given eye at the origin.
class CCameraBackground : public CVRKTBGControl {
public:
    CCameraBackground(CVRKT* app, CVRKTStage* stage, const D3DXVECTOR3& eye, const D3DXVECTOR3& up)
        : CVRKTBGControl(app, stage)
    {
        m_camera = new CMirqCamera(app->GetGraphic());
        D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
        m_camera->Set(&eye, &origin, &up);
        m_camera->UpdateView();
    }
    ~CCameraBackground() override
    {
        delete m_camera;
        m_camera = nullptr;
    }
};

struct Journal {
    std::string text;
    void Add(const char* what)
    {
        text += what;
        text += ' ';
    }
    // Whether an entry was written.
    bool Has(const char* what) const { return text.find(std::string(what) + " ") != std::string::npos; }
};

class CJournalShip : public CVRKTMyShip {
public:
    CJournalShip(CVRKT* app, CVRKTStage* stage, Journal* j) : CVRKTMyShip(app, stage), m_j(j) {}
    // Each update moves the ship to moveTo, when there is one; each after-update stands
    // for laser hits worth afterLaserPoints.
    int Update() override
    {
        m_j->Add("ship.update");
        if (moves) {
            SetScreenPos(moveTo);
        }
        return 1;
    }
    int UpdateAfter() override
    {
        m_j->Add("ship.after");
        m_stage->AddLaserScore(afterLaserPoints);
        return 0;
    }
    int Render() override { m_j->Add("ship.render"); return 1; }
    int RenderAfter() override { m_j->Add("ship.renderafter"); return 0; }
    int PostProcess() override { m_j->Add("ship.post"); return 1; }
    int RenderLayout() override { m_j->Add("ship.layout"); return 1; }

    bool moves = false;
    float moveTo[2] = { 0.0f, 0.0f };
    int32_t afterLaserPoints = 0;

private:
    Journal* m_j;
};

class CJournalEnemies : public CVRKTEnemyControl {
public:
    CJournalEnemies(CVRKT* app, CVRKTStage* stage, Journal* j) : CVRKTEnemyControl(app, stage), m_j(j) {}
    // Each update stands for enemies that died in it, worth these points.
    int Update() override
    {
        m_j->Add("enemies.update");
        m_stage->AddLaserScore(laserPoints);
        m_stage->AddBaseScore(basePoints);
        return 0;
    }
    int Spawn(const VRKTPlacementRecord* record) override
    {
        m_j->Add("enemies.spawn");
        return CVRKTEnemyControl::Spawn(record);
    }
    int Render() override { m_j->Add("enemies.render"); return 0; }
    int RenderAfter() override { m_j->Add("enemies.renderafter"); return 0; }

    int32_t laserPoints = 0;
    int32_t basePoints = 0;

private:
    Journal* m_j;
};

class CJournalBullets : public CVRKTEnemyShotControl {
public:
    CJournalBullets(CVRKT* app, CVRKTStage* stage, Journal* j) : CVRKTEnemyShotControl(app, stage), m_j(j) {}
    int Update() override { m_j->Add("bullets.update"); return live; }
    int UpdateAfter() override { m_j->Add("bullets.after"); return 0; }
    int Render() override { m_j->Add("bullets.render"); return 0; }

    int live = 0;

private:
    Journal* m_j;
};

class CJournalItems : public CVRKTItem {
public:
    CJournalItems(CVRKT* app, Journal* j) : CVRKTItem(app, 0), m_j(j) {}
    int Update() override { m_j->Add("items.update"); return 0; }
    int UpdateAfter() override { m_j->Add("items.after"); return 0; }
    int Render() override { m_j->Add("items.render"); return 0; }

private:
    Journal* m_j;
};

class CJournalBackground : public CVRKTBGControl {
public:
    CJournalBackground(CVRKT* app, CVRKTStage* stage, Journal* j) : CVRKTBGControl(app, stage), m_j(j) {}
    int Update() override { m_j->Add("bg.update"); return 0; }
    int Render() override { m_j->Add("bg.render"); return 0; }

private:
    Journal* m_j;
};

class CTestStage : public CVRKTStage {
public:
    CTestStage(CVRKT* app, Journal* j) : CVRKTStage(app, 0), m_j(j) {}

    // What Load makes, with journal stand-ins in place of the game objects.
    void Adopt()
    {
        m_myShip = ship = new CJournalShip(m_app, this, m_j);
        m_bgControl = new CJournalBackground(m_app, this, m_j);
        m_enemyControl = enemies = new CJournalEnemies(m_app, this, m_j);
        m_enemyShotControl = bullets = new CJournalBullets(m_app, this, m_j);
        m_item = new CJournalItems(m_app, m_j);
        m_powerView = new CVRKTPowerView(m_app);
        m_camera = new CMirqCamera(nullptr);
        m_placementTable = new CVRKTPlacementTable();
        m_placementTable->Load(".\\data\\placement01.txt");
        m_lightTrack = new CVRKTLightTrack();
    }
    void SetHalt(bool pauseFlag, int32_t pauseSequence, bool continueFlag, int32_t continueSequence)
    {
        PauseFlag = pauseFlag;
        PauseSequence = pauseSequence;
        ContinueFlag = continueFlag;
        ContinueSequence = continueSequence;
    }
    // One frame as the application runs it: update, after-update, the drawing passes.
    void Frame()
    {
        Update();
        UpdateAfter();
        Render();
        RenderAfter();
        PostProcess();
        RenderLayout();
    }
    using CVRKTStage::Cursor;
    using CVRKTStage::PauseFlag;
    using CVRKTStage::PauseSequence;

    CJournalShip* ship = nullptr;
    CJournalEnemies* enemies = nullptr;
    CJournalBullets* bullets = nullptr;

private:
    Journal* m_j;
};

class CStageApp : public CVRKT {
public:
    using CVRKT::m_effect;
    using CVRKT::m_settings;
    using CVRKT::m_shaderList;
    using CVRKT::m_shaderOn;
};

// A fresh folder as the current directory, with the stage script and placement table of
// the test in its data folder.
class StageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        VRKTInitLock();
        m_previous = std::filesystem::current_path();
        dir = zvtest::FreshDir();
        std::filesystem::current_path(dir);
        std::filesystem::create_directories("data");
        zvtest::WriteFile("data/script01.txt", "script_stage01\n", false);
        // One record that never falls due: an empty table is named in the log.
        zvtest::WriteFile("data/placement01.txt", "-1,999999,0,none,1,1,0,0,0,1,1,1,0,0,0,-1\n", false);
    }
    void TearDown() override
    {
        if (stage) {
            stage->Release();
            delete stage;
        }
        app.Release();
        std::filesystem::current_path(m_previous);
        VRKTDeleteLock();
    }
    // Loads the script and makes the stage as the scene switch does, then adopts the
    // journal objects in place of the loaded ones.
    void StartStage(const std::string& script)
    {
        zvtest::WriteFile("data/script_stage01.xtal", script, false);
        app.LoadScripts();
        stage = new CTestStage(&app, &journal);
        stage->Init();
        loadingAsked = app.IsLoading();
        app.SetLoading(false);
        stage->Adopt();
    }
    // A module variable of the stage script.
    int32_t ScriptInt(const char* name)
    {
        CMirqScript* script = app.GetScript();
        return script->GetScript(script->FindScript("script_stage01")).Member(name).ToInt();
    }

    CStageApp app;
    Journal journal;
    CTestStage* stage = nullptr;
    bool loadingAsked = false;
    std::string dir;

private:
    std::filesystem::path m_previous;
};

} // namespace zvstage

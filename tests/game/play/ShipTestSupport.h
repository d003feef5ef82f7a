// The real ship with its real weapons and items on a stage with the fixed stage camera, on
// one window and device, with a stand-in enemy pool whose enemies the test places on the
// screen. Every effect of the effect list is one long-lived particle whose colour is its
// effect number, so a test reads which effects a frame started and where.
#pragma once
#include "MirqCamera.h"
#include "MirqEffect.h"
#include "MirqGraphic.h"
#include "MirqSprite.h"
#include "VRKT.h"
#include "VRKTEnemy.h"
#include "VRKTEnemyControl.h"
#include "VRKTItem.h"
#include "VRKTMyShip.h"
#include "VRKTMyShot.h"
#include "VRKTStage.h"
#include "VRKTSword.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace zvship {

const int kEffects = 33;

// An enemy whose life the test reads; no fields of its own, so an array of them is an
// array of enemies.
class CTestEnemy : public CVRKTEnemy {
public:
    int Life() const { return m_life; }
};
static_assert(sizeof(CTestEnemy) == sizeof(CVRKTEnemy), "the pool indexes its enemies as CVRKTEnemy");

// Places the test puts enemies into; the hit tests answer as the real pool's do.
class CTestEnemies : public CVRKTEnemyControl {
public:
    CTestEnemies(CVRKT* app, CVRKTStage* stage, int count) : CVRKTEnemyControl(app, stage), radius(count, 0.0f)
    {
        m_enemies = new CTestEnemy[count];
        m_sortedDistances = new float[count]();
        m_sortedIndices = new int32_t[count]();
        m_count = count;
        for (int i = 0; i < count; ++i) {
            m_enemies[i].Bind(app, stage, nullptr, 0);
        }
    }
    // Freed here, and the pointers cleared for the pool's own destructor.
    ~CTestEnemies() override
    {
        delete[] static_cast<CTestEnemy*>(m_enemies);
        delete[] m_sortedDistances;
        delete[] m_sortedIndices;
        m_enemies = nullptr;
        m_sortedDistances = nullptr;
        m_sortedIndices = nullptr;
        m_count = 0;
    }

    // An alive enemy at a screen point (and a world point for the lasers).
    void Place(int i, float x, float y, float hitRadius, int life, D3DXVECTOR3 world = D3DXVECTOR3(0, 0, 0))
    {
        CVRKTEnemy& e = m_enemies[i];
        e.SetState(1);
        e.AddLife(life - Life(i), 0);
        const float at[2] = { x, y };
        e.SetScreenPos(at);
        e.SetPosition(&world);
        radius[i] = hitRadius;
    }
    void Kill(int i) { m_enemies[i].AddLife(-Life(i), 0); }
    void Free(int i) { m_enemies[i].SetState(0); }
    int Life(int i) const { return static_cast<const CTestEnemy&>(m_enemies[i]).Life(); }

    // The enemies stay where the test puts them: no script, no projection, no leaving.
    int Update() override { return 0; }
    int HitFirst(const float* point, int damage) override { return CircleHit(point, damage, 0, &shotCalls); }
    int HitFirstSword(const float* point, int damage) override { return CircleHit(point, damage, 2, &swordCalls); }
    float* BeamHitNearest(const float* point, int damage) override
    {
        ++columnCalls;
        int best = -1;
        for (int i = 0; i < m_count; ++i) {
            const float* s = m_enemies[i].GetScreenPos();
            if (!m_enemies[i].IsActive() || std::fabs(point[0] - s[0]) >= radius[i] || point[1] - s[1] < radius[i]) {
                continue;
            }
            if (best < 0 || s[1] > m_enemies[best].GetScreenPos()[1]) {
                best = i;
            }
        }
        if (best < 0) {
            return nullptr;
        }
        Damage(best, damage, 0);
        return m_enemies[best].GetScreenPos();
    }

    std::vector<float> radius;
    int shotCalls = 0;
    int swordCalls = 0;
    int columnCalls = 0;

private:
    void Damage(int i, int damage, int kind) { m_enemies[i].AddLife(-damage, kind); }
    int CircleHit(const float* point, int damage, int kind, int* calls)
    {
        ++*calls;
        for (int i = 0; i < m_count; ++i) {
            const float* s = m_enemies[i].GetScreenPos();
            float dx = point[0] - s[0];
            float dy = point[1] - s[1];
            if (m_enemies[i].IsActive() && std::sqrt(dx * dx + dy * dy) < radius[i]) {
                Damage(i, damage, kind);
                return i + 1;
            }
        }
        return 0;
    }
};

// The stage as its load makes it, with only what the ship and the items use.
class CShipStage : public CVRKTStage {
public:
    CShipStage(CVRKT* app, int enemyCount) : CVRKTStage(app, 0)
    {
        static const D3DXVECTOR3 eye(0.0f, 500.0f, 10.0f), lookAt(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, -1.0f);
        m_camera = new CMirqCamera(app->GetGraphic());
        m_camera->Set(&eye, &lookAt, &up);
        m_camera->UpdateView();
        ComputeScreenAxes();
        m_myShip = new CVRKTMyShip(app, this);
        m_myShip->Init();
        m_enemyControl = enemies = new CTestEnemies(app, this, enemyCount);
        m_item = new CVRKTItem(app, 0);
        m_item->Create(256);
    }
    void SetReplay(int32_t mode) { ReplayMode = mode; }
    using CVRKTStage::ContinueFlag;
    using CVRKTStage::ContinueSequence;
    using CVRKTStage::PauseSequence;
    using CVRKTStage::ScreenAxisY;

    CTestEnemies* enemies = nullptr;
};

class CShipApp : public CVRKT {
public:
    using CVRKT::m_currentSceneId;
    using CVRKT::m_scene;
    using CVRKT::m_settings;
    using CVRKT::m_shaderOn;
};

// One emitter line: kind 1, a life of 1000 frames, the colour given.
inline std::string MarkerEmitter(int colour)
{
    char line[160];
    std::snprintf(line, sizeof(line),
                  "1,0,1,1,0,0,1000,1000,0,0,0,0,0,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,%06x,0,0,0,0,0,0,0,0,0,0,1,1,1,1,F\n",
                  colour);
    return line;
}

class ShipFixture : public ::testing::Test {
protected:
    // The settings the application starts with; a test changes them before SetUp.
    virtual void Configure(VRKTSettings&) {}

    void SetUp() override
    {
        VRKTInitLock();
        m_previous = std::filesystem::current_path();
        std::string dir = zvtest::FreshDir();
        std::filesystem::current_path(dir);
#ifdef ZV_GAME_FOLDER
        std::filesystem::copy(std::string(ZV_GAME_FOLDER) + "/graphics_org", "graphics_org",
                              std::filesystem::copy_options::recursive);
#endif
        std::filesystem::create_directories("effect");
        zvtest::WriteFile("effect/effect.ctrl", "textures.txt\neffects.txt\n", false);
        zvtest::WriteFile("effect/textures.txt", "", false);
        std::string list;
        for (int e = 0; e < kEffects; ++e) {
            std::string name = "e" + std::to_string(e) + ".txt";
            list += name + "\n";
            zvtest::WriteFile("effect/" + name, MarkerEmitter(e), false);
        }
        zvtest::WriteFile("effect/effects.txt", list, false);

        Configure(app.m_settings);
        app.SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        app.CreateMainWindow("VRKTShipTest", "ship test", 800, 600, 101);
        ShowWindow(app.GetWindow(), SW_SHOWNORMAL);
        ASSERT_TRUE(app.Init(false));
        app.GetGraphic()->SetProjection(0.3926991f, 800.0f / 600.0f, 1.0f, 25000.0f);
        stage = new CShipStage(&app, 16);
        app.m_scene = stage;
        app.m_currentSceneId = VRKTSceneStageRecord;
        ship = stage->GetMyShip();
        enemies = stage->enemies;
        // The stage's first frame updates no object yet.
        Frame(0);
    }
    void TearDown() override
    {
        if (stage) {
            stage->Release();
        }
        app.Release();  // deletes the stage, the current scene
        DestroyWindow(app.GetWindow());
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
        std::filesystem::current_path(m_previous);
        VRKTDeleteLock();
    }

    // One running frame as the application runs it, with this frame's button word; the
    // effects of earlier frames are cleared first.
    void Frame(uint32_t buttons)
    {
        Step(buttons);
        End();
    }
    // The frame's updates, as far as the drawing.
    void Step(uint32_t buttons)
    {
        app.GetEffect()->ClearAll();
        app.SetPreviousButtons(app.GetButtons());
        app.SetButtons(buttons);
        if (stage->Update() == 0) {
            app.GetEffect()->Update();
        }
        stage->UpdateAfter();
    }
    // The frame's end, which also ends the sword's active frame.
    void End()
    {
        swordWasActive = ship->GetSword()->IsActive();
        stage->PostProcess();
    }
    // The quads that a drawing call draws inside a scene of the device.
    template <class Draw>
    int QuadsOf(Draw draw)
    {
        CMirqSprite* sprite = app.GetSprite();
        app.GetGraphic()->RenderBegin();
        int before = sprite->GetQuadCount();
        draw();
        int quads = sprite->GetQuadCount() - before;
        app.GetGraphic()->RenderEnd();
        sprite->ResetDrawCount();
        return quads;
    }
    void Frames(int n, uint32_t buttons)
    {
        for (int i = 0; i < n; ++i) {
            Frame(buttons);
        }
    }

    // The particles of one effect started since the last frame began.
    std::vector<const MirqParticle*> Started(int effect)
    {
        std::vector<const MirqParticle*> found;
        CMirqEffect* e = app.GetEffect();
        for (int i = 0; i < e->GetParticleCount(); ++i) {
            const MirqParticle* p = e->GetParticle(i);
            if (p->kind > 0 && p->colour == static_cast<uint32_t>(effect)) {
                found.push_back(p);
            }
        }
        return found;
    }
    int CountStarted(int effect) { return static_cast<int>(Started(effect).size()); }

    // Shot records of a kind, and those of them added in the last frame.
    int CountShots(int kind, int age = -1)
    {
        int n = 0;
        const CVRKTMyShot* shots = ship->GetShots();
        for (int i = 0; i < shots->GetCapacity(); ++i) {
            const VRKTShotRecord* r = shots->GetRecord(i);
            n += r->kind == kind && (age < 0 || r->age == age) ? 1 : 0;
        }
        return n;
    }

    // Moves the ship to a world point and projects it, as its update would.
    void PlaceShip(float x, float z)
    {
        D3DXVECTOR3 at(x, 0.0f, z);
        ship->SetPosition(&at);
        ship->Project(VRKTStageView(stage));
    }

    CShipApp app;
    CShipStage* stage = nullptr;
    CVRKTMyShip* ship = nullptr;
    CTestEnemies* enemies = nullptr;
    bool swordWasActive = false;  // in the last frame, before its end cleared it

private:
    std::filesystem::path m_previous;
};

} // namespace zvship

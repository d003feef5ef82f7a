// stagebench: milliseconds per frame of the stage's update with its pools a quarter, half,
// three quarters and wholly full: enemy places alive running their sample modules, enemy
// bullets and particles. Run in the game folder (bench/stagebench.sh does).
#include "MirqCamera.h"
#include "MirqEffect.h"
#include "MirqGraphic.h"
#include "VRKT.h"
#include "VRKTEnemy.h"
#include "VRKTEnemyControl.h"
#include "VRKTEnemyShotControl.h"
#include "VRKTMyShip.h"
#include "VRKTPlacementTable.h"
#include "VRKTPowerView.h"
#include "VRKTStage.h"

#include <windows.h>

#include <cstdio>

namespace {

// The modules of the sample enemy list's types, in line order.
const char* const kModules[] = { "enemy_dart", "enemy_sweep", "enemy_turret", "enemy_mid",
                                 "enemy_boss", "enemy_pod", "enemy_drone" };
// Frames run for each share. The printed ms/frame is the summed update time over these frames, so
// 1.2 s spent reads as 2.000.
const int kFrames = 600;

// The stage with what its load makes for the enemies: ship, camera, bullets, enemy pool
// and multiplier numbers; no background, items or tables.
class CBenchStage : public CVRKTStage {
public:
    // Each share builds a new stage, and deleting it in WinMain runs DestroyObjects, so no enemies
    // or bullets carry over between shares.
    explicit CBenchStage(CVRKT* app) : CVRKTStage(app, 0) {}
    ~CBenchStage() override { DestroyObjects(); }

    // Makes only the members an enemy update reaches. The projection's aspect 800/600 matches the
    // window WinMain creates.
    void Build()
    {
        CMirqGraphic* graphic = m_app->GetGraphic();
        m_myShip = new CVRKTMyShip(m_app, this);
        float ship[2] = { 400.0f, 500.0f };
        m_myShip->SetScreenPos(ship);
        // The eye sits 500 above the origin looking straight down, with screen up along -Z.
        D3DXVECTOR3 eye(0.0f, 500.0f, 10.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, -1.0f);
        m_camera = new CMirqCamera(graphic);
        m_camera->Set(&eye, &at, &up);
        m_enemyShotControl = new CVRKTEnemyShotControl(m_app, this);
        m_enemyShotControl->Init();
        m_enemyControl = new CVRKTEnemyControl(m_app, this);
        // A path relative to the current folder, which is why the bench runs in the game folder.
        m_enemyControl->Load(".\\data\\enemy01.txt");
        m_powerView = new CVRKTPowerView(m_app);
        m_powerView->Alloc(256);
        graphic->SetProjection(0.3926991f, 800.0f / 600.0f, 1.0f, 25000.0f);
    }

    // Tops the pools up to a share of their size: enemies spread over the field, still
    // bullets, and particles of the explosion effect.
    void Fill(double share)
    {
        CVRKTEnemyControl* pool = m_enemyControl;
        // Rounded to the nearest slot: a pool of 30 at share 0.25 gives 7.5 + 0.5, so 8 enemies.
        int enemies = static_cast<int>(pool->GetCount() * share + 0.5);
        for (int i = 0; i < enemies; ++i) {
            CVRKTEnemy* e = pool->GetEnemy(i);
            // Live enemies keep their state, so each frame respawns only the slots among the first
            // `enemies` that died or left.
            if (e->IsActive()) {
                continue;
            }
            int type = 0;
            while (!e->IsType(type)) {
                ++type;
            }
            VRKTPlacementRecord r = {};
            r.enemyType = type;
            // Types past the seventh use the first module.
            r.module = type < 7 ? kModules[type] : kModules[0];
            r.life = 1000000;
            r.hitRadius = 12.0f;
            // A grid nine wide: columns 15 apart from -60 to 60, rows 20 apart from -80. Index 10
            // lands in column 1 of row 1, at x -45 and z -60.
            r.position[0] = static_cast<float>(i % 9) * 15.0f - 60.0f;
            r.position[2] = static_cast<float>(i / 9) * 20.0f - 80.0f;
            r.scale[0] = r.scale[1] = r.scale[2] = 0.2f;
            r.group = -1;
            e->Spawn(&r, i);
        }
        int live = 0;
        for (int i = 0; i < m_enemyShotControl->GetCount(); ++i) {
            live += m_enemyShotControl->GetRecord(i)->state != 0;
        }
        D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
        // The target is truncated, and only the shortfall against the live count is fired in one
        // call.
        int bullets = static_cast<int>(VRKT_ENEMY_SHOTS * share);
        if (bullets > live) {
            m_enemyShotControl->CircleFans(&centre, 0, 0, 0, 0.0f, 0.0f, bullets - live, 1, 0.0f, 0.0f, 0.0f);
        }
        CMirqEffect* effect = m_app->GetEffect();
        int particles = 0;
        // With no effect object the target is zero, and the spawn loop below never runs.
        for (int i = 0; effect && i < effect->GetParticleCount(); ++i) {
            particles += effect->GetParticle(i)->kind > 0;
        }
        int want = effect ? static_cast<int>(effect->GetParticleCount() * share) : 0;
        // Recounts after every spawn and gives up after 1000 tries, so a pool that cannot reach
        // the share cannot hold the frame forever.
        for (int tries = 0; particles < want && tries < 1000; ++tries) {
            effect->Spawn(0, 400.0f, 300.0f, -1, 0.0f);
            particles = 0;
            for (int i = 0; i < effect->GetParticleCount(); ++i) {
                particles += effect->GetParticle(i)->kind > 0;
            }
        }
    }
};

// Counter ticks divided by ticks a second give seconds.
double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency)
{
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    VRKTInitLock();
    // The plain application class, so no settings file is read here.
    CVRKT* app = new CVRKT;
    app->SetInstance(instance, nullptr, nullptr, SW_SHOWNORMAL);
    app->CreateMainWindow("VRKTStageBench", "stage bench", 800, 600, 101);
    if (!app->Init(false)) {
        std::fprintf(stderr, "stagebench: the application did not start\n");
        return 1;
    }
    std::printf("%-8s %8s %8s %9s %10s\n", "share", "enemies", "bullets", "particles", "ms/frame");
    const double shares[] = { 0.25, 0.5, 0.75, 1.0 };
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (double share : shares) {
        CBenchStage* stage = new CBenchStage(app);
        stage->Build();
        stage->SetTimer(10);
        double spent = 0.0;
        int enemies = 0, bullets = 0, particles = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            // The refill runs before the clock starts, so only the three updates are timed.
            stage->Fill(share);
            LARGE_INTEGER from, to;
            QueryPerformanceCounter(&from);
            stage->Update();
            app->GetEffect()->Update();
            stage->UpdateAfter();
            QueryPerformanceCounter(&to);
            spent += Seconds(from, to, frequency);
            // Counts are taken after the last timed frame, so they show what the update left, not
            // what Fill made.
            if (frame == kFrames - 1) {
                for (int i = 0; i < stage->GetEnemyControl()->GetCount(); ++i) {
                    enemies += stage->GetEnemyControl()->GetEnemy(i)->IsActive();
                }
                bullets = app->GetEnemyBullets();
                for (int i = 0; i < app->GetEffect()->GetParticleCount(); ++i) {
                    particles += app->GetEffect()->GetParticle(i)->kind > 0;
                }
            }
        }
        std::printf("%-8.2f %8d %8d %9d %10.3f\n", share, enemies, bullets, particles, spent * 1000.0 / kFrames);
        delete stage;
        // The particles live in the application's effect, which outlives the stage, so they are
        // cleared here, otherwise the next share would count them toward its own target.
        app->GetEffect()->ClearAll();
    }
    app->Release();
    DestroyWindow(app->GetWindow());
    VRKTDeleteLock();
    return 0;
}

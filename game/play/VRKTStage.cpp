/*
 * Runs one play stage. Init starts the stage script, and Load builds the ship, camera, lights,
 * background, boss shader, enemy pools, placement and light tables, items and popups. In each
 * Update the stage hands its state to the script and takes back what the script changed. Unless a
 * pause or continue halts the frame, Update then advances the timer, spawns due placements and
 * updates the parts, and UpdateAfter adds the frame's score. Render sets the camera, projection
 * and lights before the models are drawn, and RenderLayout builds and draws the HUD.
 */
#include "VRKTStage.h"

#include "MirqBgmPlayer.h"
#include "MirqCamera.h"
#include "MirqDirectory.h"
#include "MirqEffect.h"
#include "MirqGraphic.h"
#include "MirqLight.h"
#include "MirqList.h"
#include "MirqScript.h"
#include "MirqSprite.h"
#include "MirqText.h"
#include "VRKT.h"
#include "VRKTBGControl.h"
#include "VRKTDeleteAndClear.h"
#include "VRKTEnemy.h"
#include "VRKTEnemyControl.h"
#include "VRKTEnemyShotControl.h"
#include "VRKTItem.h"
#include "VRKTLockScope.h"
#include "VRKTMyShip.h"
#include "VRKTPlacementTable.h"
#include "VRKTPowerView.h"
#include "VRKTScriptBinding.h"
#include "VRKTScriptData.h"
#include "VRKTShader1Boss.h"

#include <cstring>
#include <string>

namespace {

const char* const kStageModule = "script_stage01";
const char* const kStageMusic = ".\\bgm\\Phase1.ogg";
const char* const kPlacementFile = ".\\data\\placement01.txt";
const int kMusicLoops = 255;
// The eye sits 500 above the origin and slightly along +z, so it looks almost straight down with
// -z as its up direction.
const D3DXVECTOR3 kEye(0.0f, 500.0f, 10.0f);
const D3DXVECTOR3 kLookAt(0.0f, 0.0f, 0.0f);
const D3DXVECTOR3 kUp(0.0f, 0.0f, -1.0f);
const float kFov = 0.3926991f;  // pi / 8
const uint8_t kHudBlend = MirqBlendAlphaConstAlpha;
// ContinueCountDown when the continue prompt opens: 20 seconds of frames, which the stage
// script counts down. Not the record's ContinueCount (VRKT_RECORD_CONTINUE_COUNT).
const int32_t kContinuePromptFrames = 1200;

void StartMusic(CMirqBgmPlayer* bgm)
{
    if (bgm) {
        bgm->Play(kStageMusic);
        bgm->SetLoopCount(kMusicLoops);
        bgm->Resume();
    }
}

// The rotation part of a view matrix.
D3DXQUATERNION ViewRotation(const D3DXMATRIX* view)
{
    D3DXQUATERNION q(0.0f, 0.0f, 0.0f, 1.0f);
    if (view) {
        D3DXQuaternionRotationMatrix(&q, view);
    }
    return q;
}

// Turns a light direction by a rotation, normalizes it and returns it with w set to 0, as a
// direction.
D3DXVECTOR4 TurnDirection(const float* direction, const D3DXMATRIX* rotation)
{
    D3DXVECTOR3 d(direction[0], direction[1], direction[2]);
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &d, rotation);
    float v[3] = { turned.x, turned.y, turned.z };
    VRKTNormalizeDirection(v);
    return D3DXVECTOR4(v[0], v[1], v[2], 0.0f);
}

D3DCOLORVALUE Color(const float* c)
{
    D3DCOLORVALUE v = { c[0], c[1], c[2], c[3] };
    return v;
}

} // namespace

CVRKTStage::CVRKTStage(CVRKT* app, int32_t sceneId)
    : CVRKTSceneBase(app, sceneId), LaserScore(0), BaseScore(0), ReplayMode(VRKTReplayNone), ReplayFile(nullptr),
      Cursor(0), PauseFlag(false), PauseSequence(0), ContinueSequence(0), ContinueCountDown(0),
      ContinueFlag(false), ContinueCount(0), StageClearSequence(0), m_myShip(nullptr), m_bgControl(nullptr),
      m_enemyControl(nullptr), m_enemyShotControl(nullptr), m_camera(nullptr), m_light(nullptr),
      m_shader1Boss(nullptr), m_powerView(nullptr), m_item(nullptr), m_placementTable(nullptr),
      m_lightTrack(nullptr), m_scriptData(nullptr), ScreenAxisX(0.0f, 0.0f, 0.0f), ScreenAxisY(0.0f, 0.0f, 0.0f)
{
    // The light key stays zeroed until Render interpolates it from the light table.
    std::memset(&LightKey, 0, sizeof(LightKey));
    m_noShipPos[0] = m_noShipPos[1] = 0.0f;
}

CVRKTStage::~CVRKTStage()
{
    if (ReplayFile) {
        std::fclose(ReplayFile);
        ReplayFile = nullptr;
    }
}

int CVRKTStage::Init()
{
    // A second Init first destroys everything an earlier Load built, including the script data.
    Release();
    CVRKTSceneBase::Init();
    PauseFlag = false;
    PauseSequence = 0;
    m_app->SetLoading(true);
    // A recording and its playback start from the same particles, whatever came before.
    if (m_app->GetEffect()) {
        m_app->GetEffect()->ClearAll();
    }
    m_scriptData = new CVRKTScriptData(m_app);
    m_scriptData->SetModuleSlot(VRKTFindSceneModule(m_app, kStageModule, "Update", "ステージ"));
    VRKTCallScript(m_app, m_scriptData->GetModuleSlot(), "Initialize");
    ContinueFlag = false;
    ContinueSequence = 0;
    ContinueCount = 0;
    return 0;
}

int CVRKTStage::Load()
{
    CMirqGraphic* graphic = m_app->GetGraphic();

    {
        // Each step holds the application lock only for itself, so the lock is released between
        // steps.
        CVRKTLockScope lock(m_app);
        for (int32_t slot : { VRKTSlotFrameLeft, VRKTSlotFrameRight, VRKTSlotGauges, VRKTSlotRing, VRKTSlotLifeIcon,
                              VRKTSlotContinue }) {
            m_app->ReadPicture(slot, VRKTSlotOwnerStage);
        }
    }

    {
        CVRKTLockScope lock(m_app);
        m_myShip = new CVRKTMyShip(m_app, this);
        m_myShip->Init();
    }

    {
        CVRKTLockScope lock(m_app);
        m_camera = new CMirqCamera(graphic);
        m_camera->Set(&kEye, &kLookAt, &kUp);
    }

    {
        CVRKTLockScope lock(m_app);
        m_light = new CMirqLight(graphic);
        m_light->Create(2);
    }

    {
        CVRKTLockScope lock(m_app);
        m_bgControl = new CVRKTBGControl(m_app, this);
        m_bgControl->Init();
        // The screen axes stay zero until an unhalted Update computes them.
        ScreenAxisX = ScreenAxisY = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }

    {
        CVRKTLockScope lock(m_app);
        LoadBossShader(1);
    }

    {
        CVRKTLockScope lock(m_app);
        m_enemyShotControl = new CVRKTEnemyShotControl(m_app, this);
        m_enemyShotControl->Init();
    }

    // The pool takes the lock itself around each model it loads.
    m_enemyControl = new CVRKTEnemyControl(m_app, this);
    m_enemyControl->Load(".\\data\\enemy01.txt");

    {
        CVRKTLockScope lock(m_app);
        m_placementTable = new CVRKTPlacementTable();
        m_placementTable->Load(kPlacementFile);
    }

    {
        CVRKTLockScope lock(m_app);
        m_lightTrack = new CVRKTLightTrack();
        m_lightTrack->Load(".\\data\\light01.txt");
    }

    // The stage clock starts from the application's start time, not from 0.
    Timer = m_app->GetStartTime();

    {
        CVRKTLockScope lock(m_app);
        m_app->SetScore(0);
        m_app->SetDestroyedEnemies(0);
        m_app->SetEnemyBullets(0);
        m_app->SetItemsCollected(0);
        m_item = new CVRKTItem(m_app, 0);
        // The popups get 256 entries, and their Add returns -1 while all of them are live.
        m_item->Create(256);
        m_powerView = new CVRKTPowerView(m_app);
        m_powerView->Alloc(256);
    }

    {
        CVRKTLockScope lock(m_app);
        StartMusic(m_app->GetBgm());
    }
    return 0;
}

void CVRKTStage::LoadBossShader(int stage)
{
    // Only stage 1 has a boss shader, and only when shaders are on. Otherwise m_shader1Boss stays
    // null and SetLights skips it.
    if (stage != 1 || !m_app->IsShaderOn()) {
        return;
    }
    {
        CMirqDirectoryScope folder(m_app->GetSettings().ShaderDebug != 0 ? ".\\fx_debug" : ".\\fx");
        m_shader1Boss = new CVRKTShader1Boss(m_app->GetGraphic());
        // The shader object is created even when the folder could not be entered. It then holds no
        // loaded effect, and SetTime does nothing.
        if (folder.IsEntered()) {
            m_shader1Boss->ReadShaderFile(".\\1boss3.fx", "BaseTech");
        }
    }
    CMirqList* shaders = m_app->GetShaderList();
    if (shaders) {
        // The old entry's shader is not ours to free.
        shaders->Remove("BOSS");
        shaders->Add("BOSS", m_shader1Boss);
    }
}

void CVRKTStage::DestroyObjects()
{
    VRKTDeleteAndClear(m_scriptData);
    VRKTDeleteAndClear(m_placementTable);
    VRKTDeleteAndClear(m_lightTrack);
    if (m_shader1Boss) {
        CMirqList* shaders = m_app->GetShaderList();
        // No name may go on referring to the destroyed shader.
        if (shaders && shaders->Find("BOSS") == m_shader1Boss) {
            shaders->Remove("BOSS");
        }
        VRKTDeleteAndClear(m_shader1Boss);
    }
    VRKTDeleteAndClear(m_enemyShotControl);
    VRKTDeleteAndClear(m_myShip);
    VRKTDeleteAndClear(m_bgControl);
    VRKTDeleteAndClear(m_camera);
    VRKTDeleteAndClear(m_light);
    VRKTDeleteAndClear(m_enemyControl);
    VRKTDeleteAndClear(m_item);
    VRKTDeleteAndClear(m_powerView);
}

int CVRKTStage::Release()
{
    DestroyObjects();
    if (ReplayFile) {
        std::fclose(ReplayFile);
        ReplayFile = nullptr;
    }
    return 0;
}

bool CVRKTStage::IsHalted() const
{
    // True while the pause menu or the continue prompt is open or still running its sequence.
    return PauseFlag || PauseSequence > 0 || ContinueFlag || ContinueSequence > 0;
}

void CVRKTStage::StartContinue()
{
    ContinueFlag = true;
    ContinueSequence = 0;
    ContinueCountDown = kContinuePromptFrames;
}

void CVRKTStage::ExportScriptData()
{
    if (!m_scriptData) {
        return;
    }
    CVRKTScriptData& d = *m_scriptData;
    d.Timer = Timer;
    d.Sequence = Sequence;
    d.joykey = static_cast<int32_t>(m_app->GetButtons());
    d.joykeyBefore = static_cast<int32_t>(m_app->GetPreviousButtons());
    d.SceneID = m_sceneId;
    d.Cursor = Cursor;
    d.PauseFlag = PauseFlag;
    d.PauseSequence = PauseSequence;
    d.ContinueFlag = ContinueFlag;
    d.ContinueSequence = ContinueSequence;
    d.ContinueCountDown = ContinueCountDown;
    d.ContinueCount = ContinueCount;
    d.StageClearSequence = StageClearSequence;
    d.ExportSettings(m_app->GetSettings());
    // The input flags are cleared on every export, so a value the script left in them does not
    // carry into its next call.
    d.InputShot = d.InputLaser = d.InputSword = d.InputPause = 0;
    d.Life = m_myShip ? m_myShip->GetLives() : 0;
    d.LifeMax = m_myShip ? m_myShip->GetLivesMax() : 0;
}

void CVRKTStage::ImportScriptData()
{
    if (!m_scriptData) {
        return;
    }
    const CVRKTScriptData& d = *m_scriptData;
    // Timer, Sequence and the buttons are not read back. The script can change the cursor, pause,
    // continue, clear state, settings and lives, but not the clock.
    Cursor = d.Cursor;
    PauseFlag = d.PauseFlag;
    PauseSequence = d.PauseSequence;
    ContinueFlag = d.ContinueFlag;
    ContinueSequence = d.ContinueSequence;
    ContinueCountDown = d.ContinueCountDown;
    ContinueCount = d.ContinueCount;
    StageClearSequence = d.StageClearSequence;
    d.ImportSettings(m_app->GetSettings());
    if (m_myShip) {
        // Lives come back from the script, but LifeMax does not.
        m_myShip->SetLife(d.Life);
    }
}

void CVRKTStage::ComputeScreenAxes()
{
    CMirqGraphic* graphic = m_app->GetGraphic();
    if (!graphic || !m_camera) {
        return;
    }
    const D3DXMATRIX* view = m_camera->GetViewMatrix();
    const D3DXVECTOR3* eye = m_camera->GetEye();
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f), right(0.0f, 0.0f, 0.0f), down(0.0f, 0.0f, 0.0f);
    // The screen points (0,0), (10,0) and (0,10) are turned into world points. The axes are
    // therefore world vectors spanning 10 pixels right and 10 pixels down, which the shot pool
    // scales to step its columns.
    graphic->ScreenToWorld(&origin, 0.0f, 0.0f, view, eye);
    graphic->ScreenToWorld(&right, 10.0f, 0.0f, view, eye);
    graphic->ScreenToWorld(&down, 0.0f, 10.0f, view, eye);
    ScreenAxisX = right - origin;
    ScreenAxisY = down - origin;
}

// Particles of kind 3 are drawn around their owner: the ship, or an enemy by pool index.
void CVRKTStage::FollowOwners()
{
    CMirqEffect* effect = m_app->GetEffect();
    if (!effect) {
        return;
    }
    for (int i = 0; i < effect->GetParticleCount(); ++i) {
        MirqParticle* p = effect->GetParticle(i);
        if (!p || p->kind != 3) {
            continue;
        }
        const float* owner = nullptr;
        // A negative owner stands for the ship. An index with no enemy leaves the particle's
        // origin as it was.
        if (p->owner < 0) {
            owner = GetMyShipScreenPos();
        } else if (m_enemyControl) {
            CVRKTEnemy* enemy = m_enemyControl->GetEnemy(p->owner);
            owner = enemy ? enemy->GetScreenPos() : nullptr;
        }
        if (owner) {
            p->originX = owner[0];
            p->originY = owner[1];
        }
    }
}

int CVRKTStage::Update()
{
    // Both scores are gathered during the frame's passes and added in UpdateAfter, so they start
    // at 0 in each frame.
    LaserScore = 0;
    BaseScore = 0;
    Sequence = VRKTAddSaturated(Sequence, 1);
    // The stage script sees the live buttons: a playback ends before its pause key could
    // open a menu and halt the frame, which would keep the playback from ever ending.
    if (!EndPlaybackOnLiveButton()) {
        ExportScriptData();
        VRKTCallScript(m_app, m_scriptData, "Update");
        ImportScriptData();
    }
    // The script has already run, even in a halted frame, so the script is what can close the
    // pause or continue. While halted only the background keeps moving, and the return value 1
    // reports the halt.
    if (IsHalted()) {
        if (m_bgControl) {
            m_bgControl->Update();
        }
        return 1;
    }
    Timer = VRKTAddSaturated(Timer, 1);
    ReplayStep();
    if (m_bgControl) {
        m_bgControl->Update();
    }
    if (m_camera) {
        m_camera->UpdateView();
    }
    ComputeScreenAxes();
    // Here at most one placement record is taken per frame: the one FindDue returns for the new
    // timer value.
    const VRKTPlacementRecord* due = m_placementTable ? m_placementTable->FindDue(Timer) : nullptr;
    if (due) {
        if (m_enemyControl) {
            // The record's place in the placement file is passed as a lambda for CheckModule's
            // messages.
            m_enemyControl->CheckModule(due->module, [due] {
                return std::string("[") + kPlacementFile + "]の" + std::to_string(due->line) + "行目";
            });
            m_enemyControl->Spawn(due);
        }
        // Raised even when the pool had no free place: the group's waiting records then
        // wait for a member that never came.
        if (due->group != -1) {
            m_placementTable->IncGroup(due->group);
        }
    }
    // The parts wait until the timer passes 1, so the frame in which it reaches 1 only spawns
    // placements and sets the camera.
    if (Timer > 1) {
        if (m_myShip) {
            m_myShip->Update();
        }
        if (m_enemyControl) {
            m_enemyControl->Update();
        }
        if (m_enemyShotControl) {
            // The enemy shot pool's Update result becomes the bullet count that UpdateAfter uses
            // in the multiplier.
            m_app->SetEnemyBullets(m_enemyShotControl->Update());
        }
        if (m_item) {
            m_item->Update();
        }
        if (m_powerView) {
            m_powerView->Update();
        }
        // Runs after the ship and the enemies have updated in this frame.
        FollowOwners();
    }
    return 0;
}

int CVRKTStage::UpdateAfter()
{
    // Only a pause skips this late pass. Under a continue prompt the parts still run it, and the
    // ship's weapons, which did not move in the halted frame, hit nothing.
    if (PauseFlag) {
        return 0;
    }
    if (Timer > 1) {
        if (m_myShip) {
            m_myShip->UpdateAfter();
        }
        if (m_enemyShotControl) {
            m_enemyShotControl->UpdateAfter();
        }
        if (m_item) {
            m_item->UpdateAfter();
        }
    }
    // Example: 30 enemy bullets and 5 items give a multiplier of 35. With a laser score of 1000
    // and a base score of 200, the score grows by 35200.
    int32_t multiplier = m_app->GetEnemyBullets() + m_app->GetItemsCollected();
    // The product is formed in 64 bits: a large laser score times the multiplier must not
    // overflow.
    m_app->SetScore(m_app->GetScore() + static_cast<int64_t>(multiplier) * LaserScore + BaseScore);
    if (m_powerView) {
        // New popups get this frame's multiplier, the same one that scaled the laser score.
        m_powerView->SetNewValues(multiplier);
    }
    return 0;
}

void CVRKTStage::SetLights()
{
    // Without a stage camera or a background camera, ViewRotation gives the identity.
    const D3DXMATRIX* stageView = m_camera ? m_camera->GetViewMatrix() : nullptr;
    CMirqCamera* bgCamera = m_bgControl ? m_bgControl->GetCamera() : nullptr;
    D3DXQUATERNION stage = ViewRotation(stageView);
    D3DXQUATERNION background = ViewRotation(bgCamera ? bgCamera->GetViewMatrix() : nullptr);
    D3DXQUATERNION inverse, turn;
    D3DXQuaternionInverse(&inverse, &stage);
    // The background camera's rotation, then the stage camera's undone.
    D3DXQuaternionMultiply(&turn, &background, &inverse);
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &turn);
    D3DXVECTOR4 dirA = TurnDirection(LightKey.directionA, &rotation);
    D3DXVECTOR4 dirB = TurnDirection(LightKey.directionB, &rotation);

    bool shaders = m_app->IsShaderOn();
    CMirqShaderBase* targets[3] = {
        static_cast<CMirqShaderBase*>(m_app->FindShader("MODEL")),
        static_cast<CMirqShaderBase*>(m_app->FindShader("MODEL_MAP")),
        m_shader1Boss,
    };
    // Both light directions go to the two model shaders and the boss shader, any of which may be
    // missing.
    if (shaders) {
        for (CMirqShaderBase* s : targets) {
            if (s) {
                s->SetLightDir(1, &dirA);
                s->SetLightDir(2, &dirB);
            }
        }
    }

    CMirqLight* lights = m_app->GetLight();
    if (lights) {
        D3DCOLORVALUE black = { 0.0f, 0.0f, 0.0f, 1.0f };
        // The fixed-function lights are given the negated directions.
        D3DVECTOR towardA = { -dirA.x, -dirA.y, -dirA.z };
        D3DVECTOR towardB = { -dirB.x, -dirB.y, -dirB.z };
        lights->SetLight(0, Color(LightKey.colorA), black, black, towardA);
        lights->SetLight(1, Color(LightKey.colorB), black, black, towardB);
        lights->Enable();
    }

    // The shaders also get the projection, the stage view and the eye as a point with w set to 1.
    if (shaders && stageView) {
        CMirqGraphic* graphic = m_app->GetGraphic();
        const D3DXVECTOR3* eye = m_camera->GetEye();
        D3DXVECTOR4 eye4(eye->x, eye->y, eye->z, 1.0f);
        for (CMirqShaderBase* s : targets) {
            if (s) {
                if (graphic) {
                    s->SetProjection(graphic->GetProjectionMatrix());
                }
                s->SetView(stageView);
                s->SetCameraPos(&eye4);
            }
        }
    }
}

int CVRKTStage::Render()
{
    // A pause hides the stage, but under the continue prompt the stage is still drawn.
    if (PauseFlag || PauseSequence > 0) {
        return 1;
    }
    CMirqGraphic* graphic = m_app->GetGraphic();
    IDirect3DDevice9* d = graphic ? graphic->GetDevice() : nullptr;
    if (d) {
        d->SetRenderState(D3DRS_LIGHTING, TRUE);
        // The ordinary blend, not the frame's: the models and the background cover what
        // lies behind them.
        VRKTSetPassStates(d, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    }
    if (m_light) {
        m_light->Disable();
    }
    // This frame's light key has to be interpolated before SetLights reads it.
    if (m_lightTrack) {
        m_lightTrack->Interpolate(Timer, &LightKey);
    }
    if (m_bgControl) {
        m_bgControl->Render();
    }
    // The popups are drawn before the stage camera is applied and before any of the models.
    if (m_powerView) {
        m_powerView->Render();
    }
    if (m_camera) {
        m_camera->Apply();
    }
    if (graphic) {
        float aspect = static_cast<float>(m_app->GetWidth()) / static_cast<float>(m_app->GetHeight());
        // The projection is set in every frame after the background has drawn, using the window's
        // width over its height as the aspect.
        graphic->SetProjection(kFov, aspect, 1.0f, 25000.0f);
    }
    SetLights();
    // Enemies are drawn after SetLights, which has already enabled the application's lights. The
    // explicit Enable below covers the items and the ship, and the lights are off again for the
    // effects and the enemy shots.
    if (m_enemyControl) {
        m_enemyControl->Render();
    }
    CMirqLight* lights = m_app->GetLight();
    if (lights) {
        lights->Enable();
    }
    if (m_item) {
        m_item->Render();
    }
    if (m_myShip) {
        m_myShip->Render();
    }
    if (lights) {
        lights->Disable();
    }
    if (m_app->GetEffect()) {
        m_app->GetEffect()->Render();
    }
    if (m_enemyShotControl) {
        m_enemyShotControl->Render();
    }
    return 1;
}

void CVRKTStage::RunParts(int (CVRKTSceneBase::*pass)())
{
    // The enemy shot pool and the popups are not in this list, so they take no late passes from
    // here.
    VRKTRunPass({ m_myShip, m_bgControl, m_enemyControl, m_item }, pass);
}

int CVRKTStage::RenderAfter()
{
    // Skipped altogether in a halted frame, the script call included.
    if (IsHalted()) {
        return 0;
    }
    ExportScriptData();
    VRKTCallScript(m_app, m_scriptData, "RenderAfter");
    RunParts(&CVRKTSceneBase::RenderAfter);
    return 0;
}

int CVRKTStage::PostProcess()
{
    RunParts(&CVRKTSceneBase::PostProcess);
    return 0;
}

int CVRKTStage::RenderLayout()
{
    // The script draws its menus only while the frame is halted, but the HUD below is drawn in
    // every frame.
    if (IsHalted()) {
        ExportScriptData();
        VRKTCallScript(m_app, m_scriptData, "RenderLayout");
    }
    // Without a ship, the ship's gauges stay at 0.
    VRKTHudValues v = {};
    if (m_myShip) {
        v.extendPieces = m_myShip->GetExtendPieces();
        v.extendLimit = m_myShip->GetExtendLimit();
        v.lockFree = m_myShip->GetLockFree();
        v.lockMax = m_myShip->GetLockMax();
        v.swordGauge = m_myShip->GetSwordGauge();
        v.swordMax = m_myShip->GetSwordMax();
        v.lives = m_myShip->GetLives();
        v.livesMax = m_myShip->GetLivesMax();
    }
    v.score = m_app->GetScore();
    v.bullets = m_app->GetEnemyBullets();
    v.items = m_app->GetItemsCollected();
    v.timer = Timer;
    // VRKTBuildHud turns the values into the draw list that the switch below walks, and every HUD
    // item uses the same blend.
    VRKTBuildHud(v, &m_hud);
    CMirqSprite* sprite = m_app->GetSprite();
    for (size_t i = 0; sprite && i < m_hud.size(); ++i) {
        const VRKTHudDraw& h = m_hud[i];
        switch (h.kind) {
        case VRKTHudRectUV:
            sprite->DrawRectUV(h.slot, h.x, h.y, h.x1, h.y1, h.u0, h.v0, h.u1, h.v1, kHudBlend, h.alpha, h.color);
            break;
        case VRKTHudRect:
            sprite->DrawRect(h.slot, h.x, h.y, h.u0, h.v0, h.u1, h.v1, h.scale, h.scale, 0.0f, kHudBlend, h.alpha,
                             h.color, MirqAnchorCenter);
            break;
        case VRKTHudSprite:
            sprite->Draw(h.slot, h.x, h.y, h.scale, h.scale, 0.0f, kHudBlend, h.alpha, h.color);
            break;
        case VRKTHudChar:
            sprite->DrawChar(h.slot, h.x, h.y, h.scale, h.scale, 0.0f, h.c, h.color, kHudBlend, h.alpha);
            break;
        }
    }
    if (m_app->GetSettings().Debug != 0 && m_placementTable) {
        char line[64];
        // Shows group counters 0 and 1 of the placement table, in debug mode only.
        VRKTHudGroupLine(line, sizeof(line), m_placementTable->GetGroupCounter(0),
                         m_placementTable->GetGroupCounter(1));
        RECT rect = { 12, 525, 400, 550 };
        MirqDrawText(m_app->GetTextFont(), line, &rect, 0, 0xFFFFFFFF);
    }
    RunParts(&CVRKTSceneBase::RenderLayout);
    return 0;
}

int CVRKTStage::OnScriptReload()
{
    if (m_placementTable) {
        // Reloading the placements lets the table pick up edits, while the timer is kept as it is.
        m_placementTable->Load(kPlacementFile);
    }
    return 0;
}

void CVRKTStage::JumpToFrame(int32_t frame)
{
    // A jump moves the stage and background clocks together and restarts the music. Spawned
    // enemies are left as they are.
    Timer = frame;
    if (m_bgControl) {
        m_bgControl->SetTimer(frame);
    }
    CMirqBgmPlayer* bgm = m_app->GetBgm();
    if (bgm) {
        bgm->Pause();
        bgm->Stop();
        StartMusic(bgm);
    }
}

void CVRKTStage::SetTimer(int32_t timer)
{
    // Setting the timer is a jump, so the music restarts too.
    JumpToFrame(timer);
}

void CVRKTStage::SetSequence(int32_t sequence)
{
    // Unlike a timer change, a sequence change leaves the music alone.
    Sequence = sequence;
    if (m_bgControl) {
        m_bgControl->SetSequence(sequence);
    }
}

const float* CVRKTStage::GetMyShipScreenPos()
{
    // Without a ship this returns (0, 0), so particles owned by the ship gather at the screen
    // corner.
    return m_myShip ? m_myShip->GetScreenPos() : m_noShipPos;
}

/*
 * Drives the player's ship each frame from the button state: movement on the stage's screen axes,
 * the shot unit the application chose, the lock-on and homing-laser volley, and the sword with its
 * gauge. Init builds the model and four weapon objects (laser pool, enemy lock, sword, shot pool),
 * Release deletes them, and the ship runs their passes itself. Update moves, fires, advances the
 * weapons and sets m_weaponsMoved, which UpdateAfter consumes so the hit passes run once per
 * Update. Setters clamp lives, power, gauge and lock count, and Miss and StartDeath drive a timed
 * death state.
 */
#include "VRKTMyShip.h"

#include "MirqCamera.h"
#include "MirqDirectory.h"
#include "MirqEffect.h"
#include "MirqGraphic.h"
#include "MirqModel.h"
#include "MirqPi.h"
#include "MirqShader.h"
#include "MirqSprite.h"
#include "MirqText.h"
#include "VRKT.h"
#include "VRKTButtonBits.h"
#include "VRKTDeleteAndClear.h"
#include "VRKTEnemy.h"
#include "VRKTEnemyControl.h"
#include "VRKTEnemyLock.h"
#include "VRKTLaser.h"
#include "VRKTMyShot.h"
#include "VRKTScriptServices.h"
#include "VRKTStage.h"
#include "VRKTSword.h"

#include <cmath>
#include <cstdio>

namespace {

// Both the laser pool and the lock table get this many slots, and LaserButton and FireLaserAt scan
// that many.
const int kLaserSlots = 120;
const int kLaserTrail = 20;
const int kLockFrames = 10;
const int kSwordSteps = 8;
const int kSwordSubsteps = 4;
const int kShotCapacity = 600;
// Lock-on reach in screen pixels; the search receives its square, 57600.
const float kLockRadius = 240.0f;
const int kLockHoldMax = 30;
// Power falls this much a frame: from the full 65535 to 0 in 301 frames.
const int kPowerDrain = 218;
// AddLives clamps to this, not to m_livesMax.
const int kLivesLimit = 6;

// Sound slots of the application's table.
const int kSoundShot = 2;
const int kSoundLockOn = 4;
const int kSoundHoming = 5;
const int kSoundReturn = 16;
const int kSoundExtend = 18;

// Effect numbers of the effect list.
const int kEffectCharge = 5;
const int kEffectVolley = 9;
const int kEffectLost = 16;
const int kEffectReturn = 17;
const int kEffectExtend = 22;
const int kEffectMuzzle = 30;

const int kUnitNames = 6;
// Units 3 to 5, and any index outside 0 to 5, read as NO UNIT.
const char* const kUnitNameTable[kUnitNames] = {
    "RAPID UNIT", "CHARGE UNIT", "LASER UNIT", "NO UNIT", "NO UNIT", "NO UNIT",
};

int Limit(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// True only on the frame the bit goes from clear to set; Released is the reverse edge.
bool Pressed(uint32_t buttons, uint32_t previous, uint32_t bit)
{
    return (buttons & bit) != 0 && (previous & bit) == 0;
}

bool Released(uint32_t buttons, uint32_t previous, uint32_t bit)
{
    return (buttons & bit) == 0 && (previous & bit) != 0;
}

void SetVector(float* out, const D3DXVECTOR3& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// A shot record of a kind at a world point, every other field zero.
VRKTShotRecord ShotRecord(int kind, int damage, const D3DXVECTOR3& at)
{
    VRKTShotRecord r = {};
    SetVector(r.position, at);
    r.kind = kind;
    r.damage = damage;
    return r;
}

} // namespace

const char* VRKTShotUnitName(int unit)
{
    return unit >= 0 && unit < kUnitNames ? kUnitNameTable[unit] : "NO UNIT";
}

// Does nothing without the application or its effect list.
void VRKTSpawnShipEffect(CVRKT* app, int effect, float x, float y)
{
    if (app && app->GetEffect()) {
        app->GetEffect()->Spawn(effect, x, y, -1, 0.0f);
    }
}

const D3DXMATRIX* VRKTStageView(CVRKTStage* stage)
{
    return stage && stage->GetCamera() ? stage->GetCamera()->GetViewMatrix() : nullptr;
}

// Writes 32 pairs into points, which must hold 128 floats: a ring point and one at half the
// radius, at i * step + turn degrees. A step of 11.25 closes the circle, since 32 * 11.25 = 360.
void VRKTRingPoints(float* points, const float* centre, float radius, float step, float turn)
{
    for (int i = 0; i < 32; ++i) {
        float a = (static_cast<float>(i) * step + turn) * MIRQ_PI_ROUNDED / 180.0f;
        float c = std::cos(a);
        float s = std::sin(a);
        points[i * 4 + 0] = centre[0] + c * radius;
        points[i * 4 + 1] = centre[1] + s * radius;
        points[i * 4 + 2] = centre[0] + c * radius / 2.0f;
        points[i * 4 + 3] = centre[1] + s * radius / 2.0f;
    }
}

// Builds nothing; the model and weapons exist only after Init.
CVRKTMyShip::CVRKTMyShip(CVRKT* app, CVRKTStage* stage)
    : CVRKTObjBase(app), m_moveFactor(0.4f), m_stage(stage), m_model(nullptr), m_laserSlots(kLaserSlots),
      m_lasers(nullptr), m_enemyLock(nullptr), m_lockHold(0), m_sword(nullptr), m_facing(0), m_shots(nullptr),
      m_shotCounter(0), m_shotUnit(0), m_state(VRKTShipNormal), m_stateTimer(0), m_invincible(0), m_lockFree(8),
      m_lockMax(8), m_swordGauge(1024), m_swordMax(1024), m_extendPieces(0), m_extendLimit(16), m_lives(6),
      m_livesMax(6), m_power(0), m_powerMax(65535), m_weaponsMoved(false)
{
}

CVRKTMyShip::~CVRKTMyShip()
{
    CVRKTMyShip::Release();
}

int CVRKTMyShip::Init()
{
    // Release first so a repeated Init does not keep the old model and weapons.
    Release();
    m_moveFactor = 0.4f;
    m_facing = 0;
    // The unit is read here only, so a later change takes effect at the next Init.
    m_shotUnit = m_app->GetShotUnit();

    m_model = new CMirqModel(m_app, m_app->GetGraphic());
    {
        CMirqDirectoryScope folder(".\\graphics_org");
        // A model that does not load leaves the ship unseen; the model logs why.
        if (folder.IsEntered()) {
            m_model->LoadModelFile("leona.x");
        }
    }
    // Set even when the model file did not load.
    m_model->SetAnimation("normal1", 0.0f);

    m_position = D3DXVECTOR3(1.0f, 0.0f, 1.0f);
    m_speed = m_accel = m_rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_scale = D3DXVECTOR3(0.2f, 0.2f, 0.2f);
    m_screenPos[0] = m_screenPos[1] = 0.0f;

    m_lasers = new CVRKTLaser(m_app, m_stage, kLaserSlots, kLaserTrail);
    m_laserSlots = kLaserSlots;
    m_enemyLock = new CVRKTEnemyLock(m_app, m_stage);
    m_enemyLock->Init(kLaserSlots, kLockFrames);
    m_sword = new CVRKTSword(m_app, m_stage, kSwordSteps, kSwordSubsteps);
    m_shots = new CVRKTMyShot(m_app, m_stage, kShotCapacity);
    m_shotCounter = 0;
    m_weaponsMoved = false;
    return 1;
}

int CVRKTMyShip::Release()
{
    VRKTDeleteAndClear(m_enemyLock);
    VRKTDeleteAndClear(m_model);
    VRKTDeleteAndClear(m_sword);
    VRKTDeleteAndClear(m_shots);
    VRKTDeleteAndClear(m_lasers);
    return 1;
}

void CVRKTMyShip::AddLives(int n)
{
    // A saturating add first, then a clamp to 0 to 6.
    m_lives = Limit(VRKTAddSaturated(m_lives, n), 0, kLivesLimit);
}

void CVRKTMyShip::AddPower(int n)
{
    m_power = Limit(m_power + n, 0, m_powerMax);
}

void CVRKTMyShip::AddSwordGauge(int n)
{
    m_swordGauge = Limit(m_swordGauge + n, 0, m_swordMax);
}

void CVRKTMyShip::SetSwordGauge(int n)
{
    m_swordGauge = Limit(n, 0, m_swordMax);
}

void CVRKTMyShip::AddExtendPiece(int n)
{
    m_extendPieces += n;
    // One life a call, however many pieces came at once.
    if (m_extendPieces >= m_extendLimit) {
        // Example: 10 pieces plus 20 with a limit of 16 leaves 14 and gives one life.
        m_extendPieces -= m_extendLimit;
        AddLives(1);
        VRKTSpawnShipEffect(m_app, kEffectExtend, m_screenPos[0], m_screenPos[1]);
        PlaySound(kSoundExtend);
    }
}

void CVRKTMyShip::SetLockFree(int n)
{
    m_lockFree = Limit(n, 0, m_lockMax);
}

void CVRKTMyShip::StartDeath(int n)
{
    // Update counts the timer down and returns to the normal state once it is 0.
    m_state = VRKTShipDeath;
    m_stateTimer = n;
}

bool CVRKTMyShip::Miss()
{
    // With NoDamage set no life is lost, but the death, invincibility and blur still run.
    if (m_app->GetSettings().NoDamage == 0) {
        SetLife(VRKTAddSaturated(m_lives, -1));
    }
    bool lost = m_lives <= 0;
    if (lost && m_stage) {
        int32_t mode = m_stage->GetReplayMode();
        // Losing the last life in a replay goes to the title; in play it opens the continue
        // prompt.
        if (mode == VRKTReplayPlaying || mode == VRKTReplayPlayRequested) {
            m_app->SetNextScene(VRKTSceneTitle);
        } else {
            m_stage->StartContinue();
        }
    }
    // 180 frames of invincibility outlast the 60-frame death.
    m_invincible = 180;
    StartDeath(60);
    m_app->SetBlurState(60, 1.0f, VRKT_BLUR_ALPHA);
    return lost;
}

void CVRKTMyShip::PlaySound(int slot)
{
    VRKTPlaySound(m_app, slot);
}

int CVRKTMyShip::Update()
{
    if (m_invincible > 0) {
        --m_invincible;
    }
    ++Sequence;
    ++Timer;
    // The sword's trace runs from this saved point to the new position.
    m_previousPosition = m_position;

    uint32_t buttons = m_app->GetButtons();
    uint32_t previous = m_app->GetPreviousButtons();
    if (m_state == VRKTShipNormal) {
        Move(buttons);
    }
    // Projection comes after the move and before firing, so shots, effects and the ring use this
    // frame's screen position.
    Project(VRKTStageView(m_stage));
    if (m_state == VRKTShipNormal) {
        FireShotUnit(buttons, previous);
        LaserButton(buttons, previous);
        SwordButton(buttons, previous);
    }
    if (m_state == VRKTShipDeath) {
        DeathEffects();
    }
    if (m_shots) {
        m_shots->Update();
    }
    if (m_lasers) {
        m_lasers->Update();
    }
    if (m_sword) {
        m_sword->SetRadius(20);
        m_sword->UpdateTrace(&m_position, &m_previousPosition);
    }
    if (m_enemyLock) {
        // The lock update's result, taken from the maximum, gives the free lock count.
        SetLockFree(m_lockMax - m_enemyLock->Update());
    }
    AddPower(-kPowerDrain);
    m_weaponsMoved = true;
    // A timer already at 0 restores the normal state, so StartDeath(60) holds the death state for
    // 61 updates.
    if (m_stateTimer > 0) {
        --m_stateTimer;
    } else {
        m_state = VRKTShipNormal;
    }
    return 1;
}

void CVRKTMyShip::Move(uint32_t buttons)
{
    if (!m_stage) {
        return;
    }
    // When Left and Right are both held, the moves cancel and the ship faces right (1).
    const D3DXVECTOR3& x = *m_stage->GetScreenAxisX();
    const D3DXVECTOR3& y = *m_stage->GetScreenAxisY();
    if (buttons & VRKTButtonUp) {
        m_position -= y * m_moveFactor;
    }
    if (buttons & VRKTButtonDown) {
        m_position += y * m_moveFactor;
    }
    if (buttons & VRKTButtonLeft) {
        m_position -= x * m_moveFactor;
        m_facing = 0;
    }
    if (buttons & VRKTButtonRight) {
        m_position += x * m_moveFactor;
        m_facing = 1;
    }
    // Only x and z are clamped, to ±75 and ±85.
    m_position.x = m_position.x < -75.0f ? -75.0f : (m_position.x > 75.0f ? 75.0f : m_position.x);
    m_position.z = m_position.z < -85.0f ? -85.0f : (m_position.z > 85.0f ? 85.0f : m_position.z);
}

void CVRKTMyShip::FireShotUnit(uint32_t buttons, uint32_t previous)
{
    bool held = (buttons & VRKTButtonShot) != 0;
    switch (m_shotUnit) {
    // A press restarts the count. On even counts the unit fires a spread of 2 (three shots a side)
    // at counts 0, 2, 4 and 6, then a spread of 1 only while fewer than 16 shots live.
    case VRKTShotRapid:
        if (held) {
            if (Pressed(buttons, previous, VRKTButtonShot)) {
                m_shotCounter = 0;
            }
            if (m_shotCounter % 2 == 0) {
                if (m_shotCounter <= 6) {
                    FireSpread(2);
                    PlaySound(kSoundShot);
                } else if (m_shots && m_shots->GetLiveCount() < 16) {
                    FireSpread(1);
                    PlaySound(kSoundShot);
                }
            }
            ++m_shotCounter;
        } else if (Released(buttons, previous, VRKTButtonShot)) {
            m_shotCounter = 0;
        }
        break;
    // A press fires a spread of 3 at once. Past 30 held frames the charge effect shows every other
    // frame, and letting go at 30 or more fires a charged shot of the count less 30, e.g. 90 gives
    // 60.
    case VRKTShotCharge:
        if (Pressed(buttons, previous, VRKTButtonShot)) {
            m_shotCounter = 0;
            FireSpread(3);
        }
        if (held) {
            ++m_shotCounter;
            if (m_shotCounter > 30 && m_shotCounter % 2 == 0) {
                VRKTSpawnShipEffect(m_app, kEffectCharge, m_screenPos[0], m_screenPos[1]);
            }
        } else if (m_shotCounter > 0) {
            if (m_shotCounter >= 30) {
                FireCharged(m_shotCounter - 30);
            }
            m_shotCounter = 0;
        }
        break;
    // Twin columns fire every held frame, and the count, capped at 10, keeps them firing that many
    // frames after release.
    case VRKTShotLaser:
        if (held) {
            if (m_shotCounter < 10) {
                ++m_shotCounter;
            }
            FireTwin(80);
        } else if (m_shotCounter > 0) {
            FireTwin(80);
            --m_shotCounter;
        }
        break;
    default:
        break;
    }
}

void CVRKTMyShip::LaserButton(uint32_t buttons, uint32_t previous)
{
    // Held frames, capped at 30, widen the ring and let the lock search run.
    if (buttons & VRKTButtonLaser) {
        if (m_lockHold < kLockHoldMax) {
            ++m_lockHold;
        }
    }
    if (!Released(buttons, previous, VRKTButtonLaser)) {
        return;
    }
    int locked = 0;
    for (int i = 0; m_enemyLock && i < m_laserSlots; ++i) {
        if (m_enemyLock->IsLocked(i)) {
            ++locked;
        }
    }
    if (locked > 0) {
        // Fewer targets share the volley: one gets 9 lasers, nine or more get one each.
        int each = 8 / locked + 1;
        for (int i = 0; i < m_laserSlots; ++i) {
            if (!m_enemyLock->IsLocked(i)) {
                continue;
            }
            int enemy = m_enemyLock->Get(i)->enemy;
            // Two targets get five lasers each and three or four get three; lasers that find the
            // pool full are dropped.
            for (int k = 0; k < each; ++k) {
                FireLaserAt(enemy);
            }
            // The lock is released whether or not its lasers found slots.
            m_enemyLock->Release(i);
        }
        VRKTSpawnShipEffect(m_app, kEffectVolley, m_screenPos[0], m_screenPos[1]);
        PlaySound(kSoundHoming);
    }
    m_lockHold = 0;
}

void CVRKTMyShip::SwordButton(uint32_t buttons, uint32_t previous)
{
    // Holding drains 16 a frame. A new press needs a quarter of the gauge (256 of 1024) and costs
    // an eighth (128), so from full a swing lasts 56 more frames. A frame without the button, or
    // with an empty gauge, refills 1.
    if ((buttons & VRKTButtonSword) && m_swordGauge > 0) {
        if (previous & VRKTButtonSword) {
            SetSwordGauge(m_swordGauge - 16);
            if (m_swordGauge == 0) {
                // Seen as a new press next frame, which the empty gauge refuses.
                m_app->SetButtons(m_app->GetButtons() & ~static_cast<uint32_t>(VRKTButtonSword));
            } else if (m_sword) {
                m_sword->SetActive(1);
            }
        } else if (m_swordGauge >= m_swordMax / 4) {
            if (m_sword) {
                m_sword->SetSwingAngle(-64);
                m_sword->SetSide(m_facing);
            }
            SetSwordGauge(m_swordGauge - m_swordMax / 8);
            if (m_sword) {
                m_sword->SetActive(1);
            }
        } else {
            // A press refused for a low gauge is removed from the button state.
            m_app->SetButtons(m_app->GetButtons() & ~static_cast<uint32_t>(VRKTButtonSword));
        }
    } else {
        SetSwordGauge(m_swordGauge + 1);
    }
}

void CVRKTMyShip::DeathEffects()
{
    // Runs before the timer's decrement: timers 40 down to 11 spawn the lost effect, 30 frames,
    // and 40 also plays the return.
    if (m_stateTimer > 10 && m_stateTimer <= 40) {
        VRKTSpawnShipEffect(m_app, kEffectLost, m_screenPos[0], m_screenPos[1]);
    }
    if (m_stateTimer == 40) {
        VRKTSpawnShipEffect(m_app, kEffectReturn, m_screenPos[0], m_screenPos[1]);
        PlaySound(kSoundReturn);
    }
}

int CVRKTMyShip::UpdateAfter()
{
    // Under the continue prompt the after-update runs on without an update: the shots,
    // a laser at its arrival and the sword's trace would hit again every frame, and the
    // lock-on search would lock enemies while the game is halted.
    bool moved = m_weaponsMoved;
    m_weaponsMoved = false;
    if (moved && m_shots) {
        m_shots->UpdateAfter();
    }
    if (moved && m_lasers) {
        m_lasers->UpdateAfter();
    }
    // The search receives the squared radius, and a positive result plays the lock-on sound.
    if (moved && m_lockHold > 0 && m_enemyLock && m_enemyLock->Search(m_screenPos, kLockRadius * kLockRadius) > 0) {
        PlaySound(kSoundLockOn);
    }
    if (moved && m_sword) {
        m_sword->UpdateAfter();
    }
    return 0;
}

int CVRKTMyShip::FireSpread(int n)
{
    if (!m_shots || !m_stage) {
        return 0;
    }
    const D3DXVECTOR3& x = *m_stage->GetScreenAxisX();
    const D3DXVECTOR3& y = *m_stage->GetScreenAxisY();
    const float sides[2] = { 1.0f, -1.0f };  // the right group, then the left
    for (float side : sides) {
        // Each side starts one X unit out and 5 units up, with its screen point 10 pixels out and
        // up.
        VRKTShotRecord r = ShotRecord(VRKTShotNormal, 200, m_position + x * side - y * 5.0f);
        r.screen[0] = m_screenPos[0] + 10.0f * side;
        r.screen[1] = m_screenPos[1] - 10.0f;
        // n + 1 shots a side at 0, 5, ... 5n degrees, fanning outward at speed 5; n = 2 gives 0, 5
        // and 10.
        for (int i = 0; i <= n; ++i) {
            float a = 5.0f * static_cast<float>(i) * MIRQ_PI_ROUNDED / 180.0f;
            SetVector(r.speed, (x * (std::sin(a) * side) - y * std::cos(a)) * 5.0f);
            r.angle = 5.0f * static_cast<float>(i) * side;
            m_shots->Add(&r);
        }
        VRKTSpawnShipEffect(m_app, kEffectMuzzle, r.screen[0], r.screen[1]);
    }
    return 0;
}

int CVRKTMyShip::FireTwin(int damage)
{
    if (!m_shots || !m_stage) {
        return 0;
    }
    const D3DXVECTOR3& x = *m_stage->GetScreenAxisX();
    const D3DXVECTOR3& y = *m_stage->GetScreenAxisY();
    // Column shots one X unit either side and 4 up, with the zero speed that ShotRecord leaves.
    VRKTShotRecord right = ShotRecord(VRKTShotColumn, damage, m_position + x - y * 4.0f);
    VRKTShotRecord left = ShotRecord(VRKTShotColumn, damage, m_position - x - y * 4.0f);
    m_shots->Add(&right);
    m_shots->Add(&left);
    return 0;
}

int CVRKTMyShip::FireCharged(int damage)
{
    if (!m_shots || !m_stage) {
        return 0;
    }
    const D3DXVECTOR3& y = *m_stage->GetScreenAxisY();
    VRKTShotRecord r = ShotRecord(VRKTShotCharged, damage, m_position);
    // Speed and acceleration both point along -Y.
    SetVector(r.speed, y * -0.5f);
    SetVector(r.accel, y * -0.05f);
    m_shots->Add(&r);
    return 0;
}

int CVRKTMyShip::FireLaserAt(int enemy)
{
    CVRKTEnemyControl* pool = m_stage ? m_stage->GetEnemyControl() : nullptr;
    CVRKTEnemy* target = pool ? pool->GetEnemy(enemy) : nullptr;
    if (!m_lasers || !target) {
        return -1;
    }
    // Returns the first inactive slot, the one Fire also takes, or -1 without a target or a free
    // slot.
    for (int i = 0; i < m_laserSlots; ++i) {
        if (!m_lasers->IsActive(i)) {
            m_lasers->Fire(&m_position, target->GetPosition(), enemy);
            return i;
        }
    }
    return -1;
}

int CVRKTMyShip::Render()
{
    CMirqGraphic* graphic = m_app->GetGraphic();
    UpdateWorldMatrix();
    if (m_model) {
        *m_model->GetWorld() = m_world;
    }
    if (graphic) {
        graphic->SetColorFactorMode(MirqColorTextureDiffuse, 0);
    }
    if (m_model) {
        // Sequence counts frames, so the animation time is in 60ths.
        m_model->UpdateAnimation(static_cast<float>(Sequence) / 60.0f);
        // While the death timer runs the model is hidden, though the weapons still draw.
        if (!(m_state == VRKTShipDeath && m_stateTimer > 0)) {
            CMirqShaderBase* shader = nullptr;
            // The MODEL shader is used only with shaders on and SkinShader 0; otherwise the model
            // gets a null shader.
            if (m_app->IsShaderOn() && m_app->GetSettings().SkinShader == 0) {
                shader = static_cast<CMirqShaderBase*>(m_app->FindShader("MODEL"));
            }
            m_model->Render(shader);
        }
    }
    if (m_sword) {
        m_sword->RenderTrace(&m_position);
    }
    if (m_lasers) {
        m_lasers->Render();
    }
    if (m_shots) {
        m_shots->Render();
    }
    if (m_enemyLock) {
        m_enemyLock->Render();
    }
    return 1;
}

int CVRKTMyShip::RenderAfter()
{
    CMirqSprite* sprite = m_app->GetSprite();
    if (m_lockHold > 0 && sprite) {
        // The ring grows from about 16 to 240 pixels while the button is held.
        float a = static_cast<float>(kLockHoldMax - m_lockHold);
        // Example: a hold of 1 gives 240 - 29 * 29 * 240 / 900, about 15.7; a hold of 30 gives
        // 240.
        float r = kLockRadius - a * a * kLockRadius / 900.0f;
        float points[128];
        // The ring turns 2 degrees a frame, and its 32 pairs make the 64 strip points.
        VRKTRingPoints(points, m_screenPos, r, 11.25f, 2.0f * static_cast<float>(Sequence));
        sprite->DrawClosedStrip(VRKTSlotRing, 64, points, 0.0f, 0.0f, 1.0f, 0.5f, MirqBlendAddConstAlpha, 255,
                                0xFFFFFFFF);
    }
    RunWeapons(&CVRKTSceneBase::RenderAfter);
    return 0;
}

void CVRKTMyShip::RunWeapons(int (CVRKTSceneBase::*pass)())
{
    VRKTRunPass({ m_lasers, m_sword, m_shots, m_enemyLock }, pass);
}

int CVRKTMyShip::PostProcess()
{
    RunWeapons(&CVRKTSceneBase::PostProcess);
    return 1;
}

int CVRKTMyShip::RenderLayout()
{
    // The position, to one decimal, and the unit name show only with Debug set.
    if (m_app->GetSettings().Debug != 0) {
        char line[64];
        std::snprintf(line, sizeof(line), "%4.1f,%4.1f,%4.1f", m_position.x, m_position.y, m_position.z);
        RECT left = { 12, 550, 400, 600 };
        MirqDrawText(m_app->GetTextFont(), line, &left, DT_LEFT, 0xFFFFFFFF);
        RECT right = { 500, 550, 800, 600 };
        MirqDrawText(m_app->GetTextFont(), VRKTShotUnitName(m_shotUnit), &right, DT_RIGHT, 0xFFFFFFFF);
    }
    RunWeapons(&CVRKTSceneBase::RenderLayout);
    return 1;
}

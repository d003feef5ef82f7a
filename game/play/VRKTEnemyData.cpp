/*
 * Carries out the commands a script calls on an enemy's record. Bullet patterns go to the shot
 * control starting from the record's position. Item drops and effects appear at the record's
 * screen point. Turns are written into the Rot fields. Spawns, kills and parent lookups reach
 * other enemies through the stage's pool. Every command first checks its app, stage or shot
 * control, and does nothing (returning 0 where it returns a value) when that is missing, as it is
 * for a record a script builds. Within this file, the screen point is refreshed only by
 * Conv3DTo2D, DeleteShotRange and SlantRollAim.
 */
#include "VRKTEnemyData.h"

#include "MirqCamera.h"
#include "MirqEffect.h"
#include "MirqModel.h"
#include "MirqPi.h"
#include "MirqRandom.h"
#include "MirqScript.h"
#include "VRKT.h"
#include "VRKTEnemy.h"
#include "VRKTEnemyControl.h"
#include "VRKTEnemyShotControl.h"
#include "VRKTItem.h"
#include "VRKTPlacementTable.h"
#include "VRKTScriptServices.h"
#include "VRKTStage.h"

#include <cmath>
#include <string>

namespace {

// Gameplay code rounds pi this way.
const int32_t kAimedRow = 0;
// These are the row arguments the pattern commands pass: Circle and Fan give kPlainRow for both
// rows, AimCircle and AimFan give kAimedRow then kOtherRow, and AimFanDuring gives kOtherRow
// alone.
const int32_t kOtherRow = 2;
const int32_t kPlainRow = 5;

float Degrees(float radians)
{
    return radians * 180.0f / MIRQ_PI_ROUNDED;
}

// The record's position, moved by an offset when there is one.
D3DXVECTOR3 Origin(const CVRKTEnemyData* r, const float* offset = nullptr)
{
    D3DXVECTOR3 at(r->PosX, r->PosY, r->PosZ);
    if (offset) {
        at += D3DXVECTOR3(offset[0], offset[1], offset[2]);
    }
    return at;
}

} // namespace

VRKTItemDrop VRKTPlanItemDrop(int32_t lastAttack, int32_t itemsCollected, int32_t stageTimer)
{
    // Zero-initialising the drop leaves the angles past count at 0.
    VRKTItemDrop drop = {};
    switch (lastAttack) {
    // Kind 0 (shot) drops 2 items, kind 2 (sword) drops 4, and kind 1 or any other value drops 1.
    case 0: drop.count = 2; break;
    case 2: drop.count = 4; break;
    default: drop.count = 1; break;
    }
    // Every hundredth item collected, for ten items, the drops are of the other kind.
    drop.type = (itemsCollected % 100 < 10 && itemsCollected > 10) ? 1 : 0;
    // Each angle steps by 8 from 238 up to 302. For example, a stage timer of 7 with two items
    // gives 7%9*8+238 = 294 and 8%9*8+238 = 302.
    for (int32_t i = 0; i < drop.count; ++i) {
        drop.angles[i] = static_cast<float>((stageTimer + i) % 9 * 8 + 238);
    }
    return drop;
}

// A script-made record gets the application from CVRKT::GetApplication, no stage and no shot
// control, so its stage and pattern commands do nothing.
CVRKTEnemyData::CVRKTEnemyData() : CVRKTEnemyData(CVRKT::GetApplication(), nullptr)
{
}

CVRKTEnemyData::CVRKTEnemyData(CVRKT* app, CVRKTStage* stage)
    : ShotSpeed(0.0f), ShotAccel(0.0f), PosX(0.0f), PosY(0.0f), PosZ(0.0f), SpeedX(0.0f), SpeedY(0.0f),
      SpeedZ(0.0f), AccelX(0.0f), AccelY(0.0f), AccelZ(0.0f), ScaleX(0.0f), ScaleY(0.0f), ScaleZ(0.0f),
      RotX(0.0f), RotY(0.0f), RotZ(0.0f), Status(0), Damage(0), Range(0.0f), Timer(0), Sequence(0),
      m_screenAxisX(), m_screenAxisY(), m_variables(), m_screenX(0.0f), m_screenY(0.0f), m_index(0),
      m_childFlag(0), m_parentIndex(0), m_group(0), m_moduleSlot(0), m_lLastAttack(0), m_app(app),
      m_stage(stage), m_shots(nullptr)
{
}

int CVRKTEnemyData::Circle(int32_t fans, int32_t n, float spacing, float baseAngle, float distance)
{
    // Without a shot control set through SetShotControl, no bullets are fired. The origin is the
    // 3D position, not the screen point.
    if (m_shots) {
        D3DXVECTOR3 origin = Origin(this);
        m_shots->CircleFans(&origin, m_index, kPlainRow, kPlainRow, ShotSpeed, ShotAccel, fans, n, spacing,
                            baseAngle, distance);
    }
    return 0;
}

int CVRKTEnemyData::AimCircle(int32_t fans, int32_t n, float spacing, float distance)
{
    if (m_shots) {
        // The base angle comes from GetAim, which reads the stored screen point, so that point
        // should have been refreshed this frame.
        D3DXVECTOR3 origin = Origin(this);
        m_shots->CircleFans(&origin, m_index, kAimedRow, kOtherRow, ShotSpeed, ShotAccel, fans, n, spacing,
                            GetAim(), distance);
    }
    return 0;
}

int CVRKTEnemyData::Fan(int32_t n, float spacing, float centre, float distance)
{
    if (m_shots) {
        D3DXVECTOR3 origin = Origin(this);
        m_shots->FanMiddle(&origin, m_index, kPlainRow, kPlainRow, ShotSpeed, ShotAccel, centre, n, spacing,
                           distance);
    }
    return 0;
}

int CVRKTEnemyData::AimFan(int32_t n, float spacing, float distance)
{
    if (m_shots) {
        D3DXVECTOR3 origin = Origin(this);
        m_shots->FanMiddle(&origin, m_index, kAimedRow, kOtherRow, ShotSpeed, ShotAccel, GetAim(), n, spacing,
                           distance);
    }
    return 0;
}

int CVRKTEnemyData::AimFanDuring(int32_t n, float spacing, float distance)
{
    if (m_shots) {
        D3DXVECTOR3 origin = Origin(this);
        m_shots->Fan(&origin, m_index, kOtherRow, ShotSpeed, ShotAccel, GetAim(), n, spacing, distance);
    }
    return 0;
}

int CVRKTEnemyData::FanPos(const float* offset, int32_t n, float spacing, float centre, float speed, float accel,
                           int32_t row, int32_t distance)
{
    if (m_shots) {
        // The offset is added to the record's position before firing; distance arrives as an
        // integer and is passed on as a float.
        D3DXVECTOR3 origin = Origin(this, offset);
        m_shots->FanMiddle(&origin, m_index, row, row, speed, accel, centre, n, spacing,
                           static_cast<float>(distance));
    }
    return 0;
}

int CVRKTEnemyData::CirclePos(const float* offset, int32_t fans, int32_t n, float spacing, float baseAngle,
                              float speed, float accel, int32_t row, float distance)
{
    if (m_shots) {
        D3DXVECTOR3 origin = Origin(this, offset);
        m_shots->CircleFans(&origin, m_index, row, row, speed, accel, fans, n, spacing, baseAngle, distance);
    }
    return 0;
}

int CVRKTEnemyData::DeleteShotTimer(int32_t age)
{
    // The count covers only the bullets that EraseByOwner finds under this enemy's index.
    return m_shots ? m_shots->EraseByOwner(m_index, age) : 0;
}

int CVRKTEnemyData::DeleteShotRange(float radius)
{
    if (!m_shots) {
        return 0;
    }
    // Projecting first centres the radius on the enemy's current screen point. Without a camera,
    // the old point is used.
    Conv3DTo2D();
    float point[2] = { m_screenX, m_screenY };
    return m_shots->EraseInRadius(point, radius);
}

void CVRKTEnemyData::RegistDC()
{
    CVRKTItem* items = m_stage ? m_stage->GetItem() : nullptr;
    if (!items) {
        return;
    }
    // Without an app, the items-collected count is 0, which always gives the ordinary item type.
    VRKTItemDrop drop = VRKTPlanItemDrop(m_lLastAttack, m_app ? m_app->GetItemsCollected() : 0, m_stage->GetTimer());
    D3DXVECTOR3 position = Origin(this);
    for (int32_t i = 0; i < drop.count; ++i) {
        items->Spawn(&position, drop.angles[i], drop.type);
    }
}

int32_t CVRKTEnemyData::EffectOwner() const
{
    // A child's particles follow its parent; any other enemy's follow the enemy itself.
    return m_childFlag ? m_parentIndex : m_index;
}

int CVRKTEnemyData::RegistEffect(int32_t effect)
{
    CMirqEffect* effects = m_app ? m_app->GetEffect() : nullptr;
    if (effects) {
        // The effect appears at the stored screen point, not a freshly projected one.
        effects->Spawn(effect, m_screenX, m_screenY, EffectOwner(), 0.0f);
    }
    return 0;
}

int CVRKTEnemyData::RegistEffectRandom(int32_t effect, float rangeX, float rangeY)
{
    if (!m_app) {
        return 0;
    }
    // x is drawn first, then y: replays depend on the order.
    float x = m_screenX - m_app->GetRandom()->RandomFloat(2.0f * rangeX) + rangeX;
    // The formula is m_screenX + rangeX minus the draw, so a draw of 0 lands rangeX to the right
    // and a draw of 2*rangeX lands rangeX to the left; y works the same way.
    float y = m_screenY - m_app->GetRandom()->RandomFloat(2.0f * rangeY) + rangeY;
    if (m_app->GetEffect()) {
        m_app->GetEffect()->Spawn(effect, x, y, EffectOwner(), 0.0f);
    }
    return 0;
}

int CVRKTEnemyData::Slant()
{
    // Each of the three writes a different Rot field from the speed alone, so their order does not
    // change the result.
    SlantRoll();
    SlantYaw();
    SlantPitch();
    return 0;
}

int CVRKTEnemyData::SlantRoll()
{
    // The angle is measured from the direction of travel minus 90 degrees. For example, moving
    // along +z gives atan2(1, 0) = 90 degrees and RotY 0, while moving along +x gives -90.
    RotY = Degrees(std::atan2(SpeedZ, SpeedX)) - 90.0f;
    return 0;
}

int CVRKTEnemyData::SlantRollAim()
{
    if (m_stage) {
        Conv3DTo2D();
        // The screen point is refreshed first so that the aim is current. The offset is the same
        // -90 that SlantRoll uses.
        RotY = GetAim() - 90.0f;
    }
    return 0;
}

int CVRKTEnemyData::SlantYaw()
{
    // The square drops the sign, so speeds of 2 and -2 both give 4.
    RotX = SpeedZ * SpeedZ;
    return 0;
}

int CVRKTEnemyData::SlantPitch()
{
    RotZ = SpeedX * SpeedX;
    return 0;
}

float CVRKTEnemyData::GetVariable(int32_t index) const
{
    // Valid indices run from 0 to VRKT_ENEMY_VARIABLES - 1; any other index reads as 0.
    return index >= 0 && index < VRKT_ENEMY_VARIABLES ? m_variables[index] : 0.0f;
}

float CVRKTEnemyData::SetVariable(int32_t index, float value)
{
    // An index out of range writes nothing and returns 0 rather than the given value.
    if (index < 0 || index >= VRKT_ENEMY_VARIABLES) {
        return 0.0f;
    }
    m_variables[index] = value;
    return value;
}

float CVRKTEnemyData::GetAim() const
{
    if (!m_stage) {
        return 0.0f;
    }
    const float* ship = m_stage->GetMyShipScreenPos();
    // Screen coordinates are used, so a ship straight to the right gives 0 and one straight along
    // +y gives 90.
    return Degrees(std::atan2(ship[1] - m_screenY, ship[0] - m_screenX));
}

CVRKTEnemy* CVRKTEnemyData::PoolEnemy(int32_t index) const
{
    // The result is null when there is no stage or pool, or when the index is outside the pool.
    CVRKTEnemyControl* pool = m_stage ? m_stage->GetEnemyControl() : nullptr;
    return pool ? pool->GetEnemy(index) : nullptr;
}

// The parent's place as it holds it now, whatever its state.
float CVRKTEnemyData::GetParentX() const
{
    // Gives 0 when the pool has no place at the parent index.
    CVRKTEnemy* parent = PoolEnemy(m_parentIndex);
    return parent ? parent->GetPosition()->x : 0.0f;
}

float CVRKTEnemyData::GetParentY() const
{
    CVRKTEnemy* parent = PoolEnemy(m_parentIndex);
    return parent ? parent->GetPosition()->y : 0.0f;
}

float CVRKTEnemyData::GetParentZ() const
{
    CVRKTEnemy* parent = PoolEnemy(m_parentIndex);
    return parent ? parent->GetPosition()->z : 0.0f;
}

int32_t CVRKTEnemyData::Random(int32_t n)
{
    if (!m_app) {
        return 0;
    }
    // One draw whatever n is, so that a bad value keeps a replay in step.
    return m_app->GetRandom()->RandomInt(n);
}

float CVRKTEnemyData::RandomFloat(float range)
{
    return m_app ? m_app->GetRandom()->RandomFloat(range) : 0.0f;
}

void CVRKTEnemyData::PlayMusic(const std::string& file)
{
    VRKTPlayMusic(m_app, file);
}

void CVRKTEnemyData::StopMusic()
{
    VRKTStopMusic(m_app);
}

void CVRKTEnemyData::PlaySound(int32_t slot)
{
    VRKTPlaySound(m_app, slot);
}

void CVRKTEnemyData::StageClear()
{
    if (m_stage) {
        // Only the stage's clear sequence is set to 1; everything else about clearing happens in
        // the stage.
        m_stage->SetStageClearSequence(1);
    }
}

void CVRKTEnemyData::SetAnimation(const char* name)
{
    // The record's own place in the pool. Resetting the frame makes the new animation start from
    // its first frame.
    CVRKTEnemy* enemy = PoolEnemy(m_index);
    if (!enemy || !enemy->GetModel()) {
        return;
    }
    enemy->GetModel()->SetAnimation(name, 0.0f);
    enemy->SetAnimationFrame(0);
}

void CVRKTEnemyData::Conv3DTo2D()
{
    if (!m_stage || !m_stage->GetCamera()) {
        return;
    }
    D3DXVECTOR3 position = Origin(this);
    float screen[2];
    // The 3D position is projected with the camera's view matrix. Without a stage or camera, the
    // stored point stays as it was.
    m_stage->ProjectToScreen(screen, &position, m_stage->GetCamera()->GetViewMatrix());
    m_screenX = screen[0];
    m_screenY = screen[1];
}

void CVRKTEnemyData::ScriptChange(const char* module)
{
    // The check runs before the slot changes, so any log names the module that issued the command.
    // The switch still happens even if the new module is logged.
    CheckModule(module, "ScriptChange");
    CMirqScript* script = m_app ? m_app->GetScript() : nullptr;
    // Without a script runtime, the slot becomes -1.
    m_moduleSlot = script ? script->FindScript(module) : -1;
}

void CVRKTEnemyData::CheckModule(const char* module, const char* command)
{
    CVRKTEnemyControl* pool = m_stage ? m_stage->GetEnemyControl() : nullptr;
    if (!pool) {
        return;
    }
    // The lambda runs only when there is something to log, and it reads m_moduleSlot at that
    // moment.
    pool->CheckModule(module, [this, command] {
        CMirqScript* script = m_app ? m_app->GetScript() : nullptr;
        const char* caller = script ? script->GetName(m_moduleSlot) : nullptr;
        // For example, a caller named boss issuing RegistChild gives "[boss]のRegistChild".
        return std::string("[") + (caller ? caller : "") + "]の" + command;
    });
}

void CVRKTEnemyData::Spawn(VRKTPlacementRecord* record, int32_t parentIndex, uint8_t childFlag, const char* command)
{
    CVRKTEnemyControl* pool = m_stage ? m_stage->GetEnemyControl() : nullptr;
    if (!pool) {
        return;
    }
    // The module is checked and logged even when the pool then finds no free place for the spawn.
    CheckModule(record->module, command);
    // The script's values for these three fields are always overwritten here.
    record->parentIndex = parentIndex;
    record->childFlag = childFlag;
    // Script spawns belong to no group: their deaths must not count off one nobody raised.
    record->group = -1;
    pool->Spawn(record);
}

void CVRKTEnemyData::RegistObject(VRKTPlacementRecord* record)
{
    // A parent of 0 with the child flag 0 means KillChildren never picks these up, even when they
    // are spawned by place 0.
    Spawn(record, 0, 0, "RegistObject");
}

void CVRKTEnemyData::RegistChild(VRKTPlacementRecord* record)
{
    // The parent is this enemy's place, which is what DeleteChild later matches.
    Spawn(record, m_index, 1, "RegistChild");
}

void CVRKTEnemyData::DeleteChild()
{
    CVRKTEnemyControl* pool = m_stage ? m_stage->GetEnemyControl() : nullptr;
    if (pool) {
        // Only direct children are marked; their own children keep running.
        pool->KillChildren(m_index);
    }
}

void CVRKTEnemyData::SetBlur(int32_t frames, float amount)
{
    if (m_app) {
        // The blur's alpha is always VRKT_BLUR_ALPHA; scripts set only the frames and the amount.
        m_app->SetBlurState(frames, amount, VRKT_BLUR_ALPHA);
    }
}

void CVRKTEnemyData::SetWhiteOut(int32_t frames)
{
    if (m_app) {
        m_app->StartWhiteOut(frames);
    }
}

void CVRKTEnemyData::SetWhiteIn(int32_t frames)
{
    if (m_app) {
        m_app->StartWhiteIn(frames);
    }
}

void CVRKTEnemyData::SetWhiteInOut(int32_t outFrames, int32_t inFrames)
{
    if (m_app) {
        // Both fades are started in this one call, out first and then in.
        m_app->StartWhiteOut(outFrames);
        m_app->StartWhiteIn(inFrames);
    }
}

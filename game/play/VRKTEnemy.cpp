/*
 * Runs one enemy place of the stage. Bind hands it the app, stage and shader; Setup loads its
 * model and texture, creates the record the script works on, and leaves the place free; Spawn
 * fills it from a placement record and makes it alive. Each Update copies the object's state into
 * the record, runs the module's script on it, copies the result back, then projects the position
 * to the screen and frees the enemy once it leaves the screen. CircleHit and BeamHit test against
 * that screen position and the hit radius. Life below one leads to Die, which scores by the last
 * attack kind.
 */
#include "VRKTEnemy.h"

#include "MirqCamera.h"
#include "MirqEffect.h"
#include "MirqLight.h"
#include "MirqModel.h"
#include "MirqPi.h"
#include "MirqScript.h"
#include "MirqShader.h"
#include "MirqSprite.h"
#include "VRKT.h"
#include "VRKTEnemyData.h"
#include "VRKTEnemyDataBinding.h"
#include "VRKTMyShip.h"
#include "VRKTPlacementTable.h"
#include "VRKTPowerView.h"
#include "VRKTScriptBinding.h"
#include "VRKTShader1Boss.h"
#include "VRKTStage.h"

#include <cmath>
#include <cstring>

namespace {

const int kSwordCutEffect = 25;
// This is the power given to the ship for each enemy a shot kills.
const int32_t kShotPower = 16384;

// Shader kinds that draw through their shader when shaders are on: the normal-mapped ones.
// The others draw unlit without one.
bool DrawsWithShader(int kind)
{
    return kind == VRKTShaderModelMap || kind == VRKTShaderBGMap || kind == VRKTShaderBoss;
}

// Written as the inside test so that a position that is not a number is off screen too.
bool OffScreen(const float* screen)
{
    // Example: (820, 300) is off screen; (400, -50) is on screen.
    return !(screen[0] >= -10.0f && screen[0] <= 810.0f && screen[1] >= -100.0f && screen[1] <= 700.0f);
}

void Copy3(float* to, const D3DXVECTOR3& from)
{
    to[0] = from.x;
    to[1] = from.y;
    to[2] = from.z;
}

} // namespace

// The place starts free, with no group and no module (-1 each) and no model or record, so Update
// and Render do nothing before Setup.
CVRKTEnemy::CVRKTEnemy()
    : CVRKTObjBase(), m_shader(nullptr), m_shaderKind(0), m_stage(nullptr), m_model(nullptr), m_texture(nullptr),
      m_record(nullptr), m_group(-1), m_index(0), m_type(0), m_moduleSlot(-1), m_state(VRKTEnemyFree),
      m_scoreValue(0), m_life(0), m_lastAttack(VRKTAttackShot), m_swordContact(0), m_swordContactBefore(0),
      m_hitRadius(0.0f), m_childFlag(0), m_parentIndex(0), m_animationFrame(0), m_variables()
{
}

CVRKTEnemy::~CVRKTEnemy()
{
    CVRKTEnemy::Release();
}

int CVRKTEnemy::Release()
{
    // The base part is released first, then the model, the texture and the record.
    CVRKTObjBase::Release();
    delete m_model;
    m_model = nullptr;
    // m_texture is a heap-held pointer slot: the texture in it is released first, then the slot
    // itself is deleted.
    if (m_texture) {
        if (*m_texture) {
            (*m_texture)->Release();
        }
        delete m_texture;
        m_texture = nullptr;
    }
    delete m_record;
    m_record = nullptr;
    return 0;
}

int CVRKTEnemy::Bind(CVRKT* app, CVRKTStage* stage, CMirqShaderCore* shader, int shaderKind)
{
    // Bind only stores pointers. Setup reads m_app and m_stage, so Bind must come first.
    SetApp(app);
    m_stage = stage;
    m_shader = shader;
    m_shaderKind = shaderKind;
    return 0;
}

int CVRKTEnemy::Setup(int type, const char* modelFile, const char* textureFile)
{
    AllocWork(32);  // releases everything this place held first
    Timer = Sequence = 0;
    // The place keeps its line's type even without a model, which no spawn ever takes.
    m_type = type;
    m_model = new CMirqModel(m_app, m_app ? m_app->GetGraphic() : nullptr);
    // A load result other than 1 frees the model and returns 1 before any record is made, so
    // Update and Render skip this place.
    if (m_model->LoadModelFile(modelFile) != 1) {
        delete m_model;
        m_model = nullptr;
        return 1;
    }
    m_model->SetAnimation("default", 0.0f);
    // Spawn sets position, scale and rotation again but not speed or acceleration; those keep
    // these values until the script changes them.
    m_position = D3DXVECTOR3(0.0f, 0.0f, -100.0f);
    m_previousPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_speed = D3DXVECTOR3(0.0f, 0.0f, 0.5f);
    m_accel = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_scale = D3DXVECTOR3(0.2f, 0.2f, 0.2f);
    m_rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXMatrixIdentity(&m_world);
    CMirqSprite* sprite = m_app ? m_app->GetSprite() : nullptr;
    m_texture = new IDirect3DTexture9*(nullptr);
    // A failed read, or a null texture, frees the slot and leaves m_texture null, so Render keeps
    // the shader's current texture.
    if (!sprite || sprite->ReadGraphicEx(m_texture, textureFile) != 1 || !*m_texture) {
        delete m_texture;
        m_texture = nullptr;
    }
    m_record = new CVRKTEnemyData(m_app, m_stage);
    // The record reaches the stage's enemy shot control through this call; without a stage it gets
    // null.
    m_record->SetShotControl(m_stage ? m_stage->GetEnemyShotControl() : nullptr);
    m_state = VRKTEnemyFree;
    return 0;
}

int CVRKTEnemy::Spawn(const VRKTPlacementRecord* record, int index)
{
    // A null record returns -1 and changes nothing.
    if (!record) {
        return -1;
    }
    m_position = D3DXVECTOR3(record->position[0], record->position[1], record->position[2]);
    m_scale = D3DXVECTOR3(record->scale[0], record->scale[1], record->scale[2]);
    m_rotation = D3DXVECTOR3(record->rotation[0], record->rotation[1], record->rotation[2]);
    m_hitRadius = record->hitRadius;
    m_life = record->life;
    // The score value is the starting life, and Die awards a hundredth of it: a life of 2500 gives
    // 25 points.
    m_scoreValue = record->life;
    CMirqScript* script = m_app ? m_app->GetScript() : nullptr;
    // Without a script engine or a module name the slot is -1; otherwise it is what FindScript
    // returns for the name.
    m_moduleSlot = script && record->module ? script->FindScript(record->module) : -1;
    m_group = record->group;
    m_childFlag = record->childFlag;
    m_parentIndex = record->parentIndex;
    m_index = index;
    m_animationFrame = 0;
    Timer = Sequence = 0;
    // The timers and the sword state restart, so each life begins at frame zero with no contact.
    m_swordContact = m_swordContactBefore = 0;
    m_state = VRKTEnemyAlive;
    return 0;
}

// The death rules: once on the way into the dying state by life.
void CVRKTEnemy::Die()
{
    m_state = VRKTEnemyDying;
    // The dying state keeps Update's life check from calling Die again while the enemy dies.
    Timer = VRKT_ENEMY_DEATH_TIMER;
    if (m_app) {
        // Every kill is counted here, whatever the attack kind.
        m_app->SetDestroyedEnemies(m_app->GetDestroyedEnemies() + 1);
    }
    if (!m_stage) {
        return;
    }
    // This is integer division, so a score value under 100 gives 0 points.
    int32_t points = m_scoreValue / 100;
    switch (m_lastAttack) {
    case VRKTAttackShot:
        m_stage->AddBaseScore(points);
        // A shot kill adds to the base score and gives the ship kShotPower.
        if (m_stage->GetMyShip()) {
            m_stage->GetMyShip()->AddPower(kShotPower);
        }
        break;
    case VRKTAttackLaser:
        m_stage->AddLaserScore(points);
        // A laser kill adds to the laser score and shows the power view at the enemy's screen
        // position.
        if (m_stage->GetPowerView()) {
            m_stage->GetPowerView()->Add(m_screenPos[0], m_screenPos[1]);
        }
        break;
    default:
        // Sword hits and any other kind add only the base score.
        m_stage->AddBaseScore(points);
        break;
    }
    // Only enemies in a group (not -1) count their group down.
    if (m_group != -1 && m_stage->GetPlacementTable()) {
        m_stage->GetPlacementTable()->DecGroup(m_group);
    }
}

void CVRKTEnemy::CallScript()
{
    // Runs the module's function "script", with the record bound under VRKTEnemyDataSymbol.
    VRKTCallScript(m_app, m_moduleSlot, "script", VRKTEnemyDataSymbol, m_record);
}

int CVRKTEnemy::Update()
{
    // A place whose model failed to load has no record and never runs.
    if (!m_record) {
        return 0;
    }
    // The life check runs before anything else, so a hit between frames that took life below one
    // starts dying on this Update.
    if (m_life < 1 && m_state != VRKTEnemyDying) {
        Die();
    }
    // FreeNext, which the script can set through Status, becomes Free after one more Update in
    // which nothing runs.
    if (m_state == VRKTEnemyFreeNext) {
        m_state = VRKTEnemyFree;
        return 0;
    }
    // The counters saturate instead of wrapping.
    Timer = VRKTAddSaturated(Timer, 1);
    Sequence = VRKTAddSaturated(Sequence, 1);
    ++m_animationFrame;
    // The previous frame's contact moves to m_swordContactBefore and the current one is cleared,
    // so CircleHit can tell a new contact from one that goes on.
    m_swordContactBefore = m_swordContact;
    m_swordContact = 0;
    // The script changes only the record; copying in before the call and back after it is what
    // makes those changes, Status and Damage included, take effect.
    CopyToData(m_record);
    CallScript();
    CopyFromData(m_record);
    CMirqCamera* camera = m_stage ? m_stage->GetCamera() : nullptr;
    // The screen position found here is what the hit tests and OffScreen use.
    Project(camera ? camera->GetViewMatrix() : nullptr);
    // Leaving the screen frees the enemy without score, count or group count-off.
    if (OffScreen(m_screenPos)) {
        m_state = VRKTEnemyFree;
    }
    return 0;
}

int CVRKTEnemy::Render()
{
    if (!m_model) {
        return 0;
    }
    UpdateWorldMatrix();
    *m_model->GetWorld() = m_world;
    bool shaders = m_app && m_app->IsShaderOn();
    // Example: with shaders on and the boss kind, the shader path runs with the time set. With
    // another kind, the stage light is disabled and the model draws with a null shader.
    bool withShader = shaders && m_shader && DrawsWithShader(m_shaderKind);
    if (withShader) {
        CMirqShaderEnv* env = static_cast<CMirqShaderEnv*>(m_shader);
        if (m_texture) {
            env->SetEnvTexture(m_texture);
        }
        if (m_shaderKind == VRKTShaderBoss) {
            static_cast<CVRKTShader1Boss*>(m_shader)->SetTime(Timer);
        }
    }
    // Frames become seconds at 60 a second: frame 90 becomes 1.5.
    m_model->UpdateAnimation(m_animationFrame / 60.0f);
    if (withShader) {
        m_model->Render(static_cast<CMirqShaderBase*>(m_shader));
        return 0;
    }
    if (shaders && m_stage && m_stage->GetLight()) {
        m_stage->GetLight()->Disable();
    }
    m_model->Render(nullptr);
    return 0;
}

int CVRKTEnemy::CircleHit(const float* point, int damage, int kind)
{
    // An enemy that is not active takes no hit.
    if (!IsActive()) {
        return 0;
    }
    float dx = point[0] - m_screenPos[0];
    float dy = point[1] - m_screenPos[1];
    // The negated test makes a NaN distance miss. A point exactly at the radius also misses:
    // radius 20 with dx 12 and dy 16 gives 20, so no hit.
    if (!(std::sqrt(dx * dx + dy * dy) < m_hitRadius)) {
        return 0;
    }
    // The damage is subtracted with saturation, and the kind is kept for Die's scoring.
    AddLife(-damage, kind);
    if (kind == VRKTAttackSword) {
        m_swordContact = 1;
        // A sword that stays in contact shows the cut once.
        CMirqEffect* effect = m_app ? m_app->GetEffect() : nullptr;
        if (!m_swordContactBefore && effect && m_stage) {
            const float* ship = m_stage->GetMyShipScreenPos();
            // This is the angle from the hit point toward the ship, in degrees, plus 90.
            float angle = std::atan2(ship[1] - point[1], ship[0] - point[0]) * 180.0f / MIRQ_PI_ROUNDED + 90.0f;
            effect->Spawn(kSwordCutEffect, point[0], point[1], -1, angle);
        }
    }
    return 1;
}

float* CVRKTEnemy::BeamHit(const float* point)
{
    if (!IsActive()) {
        return nullptr;
    }
    // Example with radius 20 and the enemy at (400, 100): the point (410, 130) hits, while (410,
    // 110) misses because it is less than the radius further down in y.
    if (std::fabs(point[0] - m_screenPos[0]) < m_hitRadius && point[1] - m_screenPos[1] >= m_hitRadius) {
        // The pointer returned is the enemy's own screen position.
        return m_screenPos;
    }
    return nullptr;
}

float CVRKTEnemy::Distance2(const float* point) const
{
    if (!IsActive()) {
        // -1 marks an inactive enemy, since real squared distances are never negative.
        return -1.0f;
    }
    float dx = point[0] - m_screenPos[0];
    float dy = point[1] - m_screenPos[1];
    float dx2 = dx * dx;
    float dy2 = dy * dy;
    // The distance is left squared, with no root, which is enough for comparing distances.
    return dx2 + dy2;
}

void CVRKTEnemy::AddLife(int delta, int kind)
{
    m_life = VRKTAddSaturated(m_life, delta);
    m_lastAttack = kind;
}

void CVRKTEnemy::CopyToData(CVRKTEnemyData* r)
{
    r->PosX = m_position.x;
    r->PosY = m_position.y;
    r->PosZ = m_position.z;
    r->SpeedX = m_speed.x;
    r->SpeedY = m_speed.y;
    r->SpeedZ = m_speed.z;
    r->AccelX = m_accel.x;
    r->AccelY = m_accel.y;
    r->AccelZ = m_accel.z;
    r->ScaleX = m_scale.x;
    r->ScaleY = m_scale.y;
    r->ScaleZ = m_scale.z;
    r->RotX = m_rotation.x;
    r->RotY = m_rotation.y;
    r->RotZ = m_rotation.z;
    r->Timer = Timer;
    r->Sequence = Sequence;
    r->Range = m_hitRadius;
    r->Status = m_state;
    r->Damage = m_life;
    // Index, parent, child flag, group and screen axes go only into the record; CopyFromData does
    // not read them back, so the script cannot change them.
    r->m_parentIndex = m_parentIndex;
    r->m_childFlag = m_childFlag;
    r->m_index = m_index;
    if (m_stage) {
        Copy3(r->m_screenAxisX, *m_stage->GetScreenAxisX());
        Copy3(r->m_screenAxisY, *m_stage->GetScreenAxisY());
    }
    r->m_moduleSlot = m_moduleSlot;
    r->m_group = m_group;
    std::memcpy(r->m_variables, m_variables, sizeof(m_variables));
    r->m_lLastAttack = m_lastAttack;
}

void CVRKTEnemy::CopyFromData(CVRKTEnemyData* r)
{
    m_position = D3DXVECTOR3(r->PosX, r->PosY, r->PosZ);
    m_rotation = D3DXVECTOR3(r->RotX, r->RotY, r->RotZ);
    m_speed = D3DXVECTOR3(r->SpeedX, r->SpeedY, r->SpeedZ);
    m_accel = D3DXVECTOR3(r->AccelX, r->AccelY, r->AccelZ);
    m_scale = D3DXVECTOR3(r->ScaleX, r->ScaleY, r->ScaleZ);
    Timer = r->Timer;
    Sequence = r->Sequence;
    m_hitRadius = r->Range;
    m_state = r->Status;
    m_life = r->Damage;
    // The module slot is read back, so the script can change which module runs next frame.
    m_moduleSlot = r->m_moduleSlot;
    std::memcpy(m_variables, r->m_variables, sizeof(m_variables));
    m_lastAttack = r->m_lLastAttack;
}

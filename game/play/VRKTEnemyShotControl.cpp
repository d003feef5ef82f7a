/*
 * Holds every enemy bullet in one array of VRKT_ENEMY_SHOTS records allocated by Init, each free,
 * in flight or erasing. Fan, FanMiddle and CircleFans turn an angle pattern into single bullets
 * through AddShaped, which builds a record on the stage's screen axes and hands it to Add. Add
 * copies the record into the first free slot with a negative age, so the bullet waits before
 * moving. Update moves and projects the bullets and frees those that leave the field or finish
 * erasing. UpdateAfter tests the screen positions Update stored against the ship and the sword,
 * and Render draws both flying and erasing bullets.
 */
#include "VRKTEnemyShotControl.h"

#include "MirqCamera.h"
#include "MirqEffect.h"
#include "MirqGraphic.h"
#include "MirqPi.h"
#include "MirqSound.h"
#include "MirqSprite.h"
#include "VRKT.h"
#include "VRKTMyShip.h"
#include "VRKTPlayField.h"
#include "VRKTScriptServices.h"
#include "VRKTStage.h"
#include "VRKTSword.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace {

const int kPatternSound = 8;
const int kCutSound = 7;
const int kHitSound = 9;
const int kHitEffects[2] = { 14, 4 };
const int kEraseFrames = 18;
const float kShipRadius2 = 36.0f;   // 6 pixels
const float kSwordRadius2 = 64.0f;  // 8 pixels
const D3DCOLOR kWhite = 0xFFFFFFFF;

// Outside the play field, with a margin: freed; so is a position that is not a number.
bool OutsideField(const float* screen)
{
    return !VRKTInPlayField(screen, 10.0f, 50.0f);
}

// The square of a script's radius cut to an integer, kept inside the int range (a NaN
// radius erases as a radius of 0).
int32_t CutSquare(float radius)
{
    // Worked: radius 10.7 squares to 114.49 and is cut to 114. A negative radius squares like its
    // positive. NaN fails the > test and returns 0, and any square that reaches INT_MAX is held at
    // INT_MAX.
    float r2 = radius * radius;
    if (!(r2 > 0.0f)) {
        return 0;
    }
    if (r2 >= static_cast<float>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int32_t>(r2);
}

float Distance2(const float* a, const float* b)
{
    float dx = a[0] - b[0];
    float dy = a[1] - b[1];
    return dx * dx + dy * dy;
}

} // namespace

CVRKTEnemyShotControl::CVRKTEnemyShotControl(CVRKT* app, CVRKTStage* stage)
    : CVRKTSceneBase(app, 0), m_stage(stage), m_records(nullptr), m_count(VRKT_ENEMY_SHOTS)
{
}

CVRKTEnemyShotControl::~CVRKTEnemyShotControl()
{
    CVRKTEnemyShotControl::Release();
}

int CVRKTEnemyShotControl::Init()
{
    Release();
    if (m_app) {
        m_app->ReadPicture(VRKTSlotEnemyShots, VRKTSlotOwnerStage);
        m_app->ReadPicture(VRKTSlotEnemyShotErase, VRKTSlotOwnerStage);
    }
    // A failed allocation leaves m_records null, which each method below checks before touching
    // the pool; m_count itself stays at the full size.
    m_records = new (std::nothrow) VRKTEnemyShotRecord[m_count]();
    return 0;
}

int CVRKTEnemyShotControl::Release()
{
    delete[] m_records;
    m_records = nullptr;
    return 0;
}

const VRKTEnemyShotRecord* CVRKTEnemyShotControl::GetRecord(int index) const
{
    return m_records && index >= 0 && index < m_count ? &m_records[index] : nullptr;
}

int CVRKTEnemyShotControl::Add(const VRKTEnemyShotRecord* record)
{
    // Returns 0 when there is no pool, when the settings forbid enemy shots or when no slot is
    // free; the shape builders stop on that 0.
    if (!record || !m_records || (m_app && m_app->GetSettings().EnemyNoShot != 0)) {
        return 0;
    }
    for (int i = 0; i < m_count; ++i) {
        if (m_records[i].state == VRKTEnemyShotFree) {
            m_records[i] = *record;
            // The age starts at -VRKT_ENEMY_SHOT_WAIT, which is -8. Update moves a bullet only
            // from age 0, so it stands still for its first 8 updates, and Render flattens it
            // during them.
            m_records[i].age = -VRKT_ENEMY_SHOT_WAIT;
            return 1;
        }
    }
    return 0;
}

int CVRKTEnemyShotControl::AddShaped(const D3DXVECTOR3* origin, int owner, int row, float speed, float accel,
                                     float angle, float distance)
{
    // The angle becomes a direction on the stage's screen axes: 0 degrees points along screen axis
    // X and 90 along screen axis Y. That direction scales speed into the velocity, accel into the
    // per-frame acceleration and distance into the offset from origin. Without a stage both axes
    // are zero, so the bullet sits at origin and never moves.
    float r = angle / 180.0f * MIRQ_PI_ROUNDED;
    float c = std::cos(r);
    float s = std::sin(r);
    static const D3DXVECTOR3 kNone(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3& a = m_stage ? *m_stage->GetScreenAxisX() : kNone;
    const D3DXVECTOR3& b = m_stage ? *m_stage->GetScreenAxisY() : kNone;
    VRKTEnemyShotRecord shot;
    // Zeroed first so that screen and the other unset fields start at 0; Add then overwrites age.
    std::memset(&shot, 0, sizeof(shot));
    shot.owner = owner;
    shot.state = VRKTEnemyShotFlying;
    shot.colorRow = row;
    shot.angle = angle;
    shot.speed = speed;
    shot.accel = accel;
    const float ax[3] = { a.x, a.y, a.z };
    const float bx[3] = { b.x, b.y, b.z };
    const float o[3] = { origin->x, origin->y, origin->z };
    for (int k = 0; k < 3; ++k) {
        shot.velocity[k] = ax[k] * c * speed + bx[k] * s * speed;
        shot.accelVector[k] = ax[k] * c * accel + bx[k] * s * accel;
        shot.position[k] = o[k] + (ax[k] * c * distance + bx[k] * s * distance);
    }
    return Add(&shot);
}

// A refused bullet means a full pool (or ENEMY_NOSHOT), which stays so for the rest of the
// shape: the shape stops there, so that a script's count cannot hold the frame.
int CVRKTEnemyShotControl::Fan(const D3DXVECTOR3* origin, int owner, int colorRow, float speed, float accel,
                               float centre, int n, float spacing, float distance)
{
    // Worked with n 2, centre 0 and spacing 10: i runs from -1 to 2, giving -15, -5, 5 and 15
    // degrees, which is 2n bullets even about centre. With n 0 or less the loop starts at 1 and
    // ends at n, so no bullet is added, but the sound still plays.
    for (int i = n > 0 ? 1 - n : 1; i <= n; ++i) {
        if (!AddShaped(origin, owner, colorRow, speed, accel, (centre - spacing / 2.0f) + spacing * i, distance)) {
            break;
        }
    }
    VRKTPlaySound(m_app, kPatternSound);
    return 0;
}

int CVRKTEnemyShotControl::FanMiddle(const D3DXVECTOR3* origin, int owner, int middleRow, int otherRow,
                                     float speed, float accel, float centre, int n, float spacing, float distance)
{
    // Here i runs from 1-n to n-1, giving 2n-1 bullets with the middle one at centre in middleRow.
    // For example, n 3 and spacing 10 give -20 to 20 in steps of 10. For n 0 or less, i starts at
    // 0 and no bullet is added.
    for (int i = n > 0 ? 1 - n : 0; i < n; ++i) {
        if (!AddShaped(origin, owner, i == 0 ? middleRow : otherRow, speed, accel, centre + spacing * i,
                       distance)) {
            break;
        }
    }
    VRKTPlaySound(m_app, kPatternSound);
    return 0;
}

int CVRKTEnemyShotControl::CircleFans(const D3DXVECTOR3* origin, int owner, int firstRow, int otherRow,
                                      float speed, float accel, int fans, int n, float spacing, float baseAngle,
                                      float distance)
{
    bool stop = n <= 0;
    for (int k = 0; !stop && k < fans; ++k) {
        // The fan centres are spread evenly round the circle from baseAngle: 4 fans give 0, 90,
        // 180 and 270 plus baseAngle. Each fan has 2n-1 bullets, as in FanMiddle, and firstRow
        // marks only the middle bullet of the first fan. A refused bullet sets stop, which ends
        // both loops.
        float centre = static_cast<float>(k * 360) / static_cast<float>(fans) + baseAngle;
        for (int j = 1 - n; !stop && j <= n - 1; ++j) {
            int row = (k == 0 && j == 0) ? firstRow : otherRow;
            stop = !AddShaped(origin, owner, row, speed, accel, centre + spacing * j, distance);
        }
    }
    VRKTPlaySound(m_app, kPatternSound);
    return 0;
}

int CVRKTEnemyShotControl::EraseInRadius(const float* point, float radius)
{
    if (!m_records) {
        return 0;
    }
    // The radius is compared squared and cut to an integer. Because the test is <=, radius 0 still
    // erases a bullet exactly at point. Waiting bullets count as flying and are erased too;
    // bullets already erasing are not restarted.
    float r2 = static_cast<float>(CutSquare(radius));
    int erased = 0;
    for (int i = 0; i < m_count; ++i) {
        VRKTEnemyShotRecord& s = m_records[i];
        if (s.state == VRKTEnemyShotFlying && Distance2(s.screen, point) <= r2) {
            s.state = VRKTEnemyShotErasing;
            s.age = 0;
            ++erased;
        }
    }
    return erased;
}

int CVRKTEnemyShotControl::EraseByOwner(int owner, int ageLimit)
{
    if (!m_records) {
        return 0;
    }
    int erased = 0;
    for (int i = 0; i < m_count; ++i) {
        VRKTEnemyShotRecord& s = m_records[i];
        // A bullet that has not moved yet has a negative age, so any ageLimit of -8 or more takes
        // it. A limit of 30 takes bullets within their first 30 frames of flight.
        if (s.state == VRKTEnemyShotFlying && s.owner == owner && s.age <= ageLimit) {
            s.state = VRKTEnemyShotErasing;
            s.age = 0;
            ++erased;
        }
    }
    return erased;
}

int CVRKTEnemyShotControl::Update()
{
    if (!m_records) {
        return 0;
    }
    CMirqCamera* camera = m_stage ? m_stage->GetCamera() : nullptr;
    const D3DXMATRIX* view = camera ? camera->GetViewMatrix() : nullptr;
    int flying = 0;
    for (int i = 0; i < m_count; ++i) {
        VRKTEnemyShotRecord& s = m_records[i];
        if (s.state == VRKTEnemyShotFree) {
            continue;
        }
        // Erasing resets age to 0, so an erasing bullet keeps moving along its path while it
        // fades.
        if (s.age >= 0) {
            for (int k = 0; k < 3; ++k) {
                s.velocity[k] += s.accelVector[k];
                s.position[k] += s.velocity[k];
            }
        }
        ++s.age;
        D3DXVECTOR3 position(s.position[0], s.position[1], s.position[2]);
        // The screen position is refreshed even for waiting bullets, because UpdateAfter and
        // Render read only the screen coordinates.
        ProjectToScreen(s.screen, &position, view);
        if (s.state == VRKTEnemyShotErasing) {
            // Erasing lasts kEraseFrames: the bullet is freed on the update that brings its age to
            // 18.
            if (s.age >= kEraseFrames) {
                s.state = VRKTEnemyShotFree;
                s.age = 0;
            }
        } else if (OutsideField(s.screen)) {
            s.state = VRKTEnemyShotFree;
        } else {
            ++flying;
        }
    }
    return flying;
}

int CVRKTEnemyShotControl::UpdateAfter()
{
    CVRKTMyShip* ship = m_stage ? m_stage->GetMyShip() : nullptr;
    if (!m_records || !ship) {
        return 0;
    }
    const float* shipPos = m_stage->GetMyShipScreenPos();
    CVRKTSword* sword = ship->GetSword();
    for (int i = 0; i < m_count; ++i) {
        VRKTEnemyShotRecord& s = m_records[i];
        if (s.state != VRKTEnemyShotFlying) {
            continue;
        }
        // A hit frees the bullet whether or not the ship is invincible; only a ship that can be
        // hurt gets the sound, the effects and the miss.
        if (Distance2(s.screen, shipPos) < kShipRadius2) {
            s.state = VRKTEnemyShotFree;
            // The first hit makes the ship invincible, so the rest of the frame's bullets vanish.
            if (!ship->IsInvincible()) {
                VRKTPlaySound(m_app, kHitSound);
                CMirqEffect* effect = m_app ? m_app->GetEffect() : nullptr;
                for (int e : kHitEffects) {
                    if (effect) {
                        effect->Spawn(e, shipPos[0], shipPos[1], -1, 0.0f);
                    }
                }
                ship->Miss();
            }
        }
        // Whatever the ship test did: a bullet freed at the ship can still be cut.
        if (sword && sword->HitTest(s.screen, kSwordRadius2)) {
            s.state = VRKTEnemyShotFree;
            s.age = 0;
            VRKTPlaySound(m_app, kCutSound);
        }
    }
    return 0;
}

int CVRKTEnemyShotControl::Render()
{
    CMirqSprite* sprite = m_app ? m_app->GetSprite() : nullptr;
    if (!m_records || !sprite) {
        return 0;
    }
    for (int i = 0; i < m_count; ++i) {
        const VRKTEnemyShotRecord& s = m_records[i];
        if (s.state == VRKTEnemyShotFlying) {
            // For a moving bullet the sheet column steps every 4 frames through 4 columns: age 5
            // uses column 1, and age 16 is back at column 0. The row is colorRow out of 8, and the
            // sprite is stretched 1.25 across and turned to the bullet's angle.
            int column = s.age % 16 / 4;
            int t = s.age >= 0 ? VRKT_ENEMY_SHOT_WAIT : s.age + VRKT_ENEMY_SHOT_WAIT;
            // A new bullet flattens from its full height to a fifth while it waits.
            float scaleY = 1.0f - (static_cast<float>(t) / 8.0f) * 0.8f;
            sprite->DrawRect(VRKTSlotEnemyShots, s.screen[0], s.screen[1], column / 4.0f, s.colorRow / 8.0f,
                             (column + 1) / 4.0f, (s.colorRow + 1) / 8.0f, 1.25f, scaleY, s.angle,
                             MirqBlendAlphaConstAlpha, 255, kWhite, MirqAnchorCenter);
        } else if (s.state == VRKTEnemyShotErasing) {
            // Worked: age 0 draws at scale 0.75 with alpha 255, and age 17 at about 0.40 with
            // alpha 74. The sprite turns 5 degrees a frame with additive blending.
            float scale = (24 - s.age) / 48.0f + 0.25f;
            uint32_t alpha = static_cast<uint32_t>((24 - s.age) * 255 / 24);
            sprite->Draw(VRKTSlotEnemyShotErase, s.screen[0], s.screen[1], scale, scale, s.age * 5.0f,
                         MirqBlendAddConstAlpha, alpha, kWhite);
        }
    }
    return 0;
}

/*
 * Keeps a fixed pool of shot records that the ship fills through Add. Update ages each live
 * record, moves it, projects it to the screen and frees it once it leaves the play field.
 * UpdateAfter then tests what is left against the stage's enemy pool: a normal shot ends on a hit,
 * and a column stops at the nearest enemy or runs to the top of the screen. Render draws the
 * records from their screen positions, so Update has to run before UpdateAfter and Render in each
 * frame.
 */
#include "VRKTMyShot.h"

#include "MirqGraphic.h"
#include "MirqSprite.h"
#include "MirqText.h"
#include "VRKT.h"
#include "VRKTEnemyControl.h"
#include "VRKTMyShip.h"
#include "VRKTPlayField.h"
#include "VRKTStage.h"

#include <cstdio>
#include <new>

namespace {

const int kEffectHit = 2;
const int kEffectColumnHit = 7;
const int kEffectHitSparks = 32;

// A column end is searched in 30-pixel steps; more steps than this cover no screen, so
// screen axes that never reach the top cannot hold the game in the search.
const int kColumnSteps = 64;

// Frees a slot but keeps its screen position, which OnShotHit still reads after it frees a normal
// shot.
void Free(VRKTShotRecord* r)
{
    r->kind = VRKTShotFree;
    r->age = 0;
}

D3DXVECTOR3 Position(const VRKTShotRecord& r)
{
    return D3DXVECTOR3(r.position[0], r.position[1], r.position[2]);
}

// Speed and acceleration apply only from age 2, so a record added with age 0 is projected once at
// its starting point before it moves.
void Move(VRKTShotRecord* r)
{
    if (r->age > 1) {
        for (int i = 0; i < 3; ++i) {
            r->speed[i] += r->accel[i];
            r->position[i] += r->speed[i];
        }
    }
}

} // namespace

bool VRKTShotInField(const float* screen)
{
    return VRKTInPlayField(screen, 10.0f, 30.0f);
}

CVRKTMyShot::CVRKTMyShot(CVRKT* app, CVRKTStage* stage, int capacity)
    : CVRKTSceneBase(app, 0), m_capacity(0), m_liveCount(0), m_records(nullptr), m_stage(stage)
{
    Setup(capacity);
}

CVRKTMyShot::~CVRKTMyShot()
{
    CVRKTMyShot::Release();
}

// Can be called again on a live pool because every record is dropped before the new allocation. A
// capacity of zero or less, or a failed allocation, leaves an empty pool whose loops do nothing.
int CVRKTMyShot::Setup(int capacity)
{
    Timer = 0;
    Sequence = 0;
    Release();
    if (m_app) {
        m_app->ReadPicture(VRKTSlotShot, VRKTSlotOwnerStage);
        m_app->ReadPicture(VRKTSlotShotGlow, VRKTSlotOwnerStage);
    }
    if (capacity > 0) {
        m_records = new (std::nothrow) VRKTShotRecord[capacity]();
        m_capacity = m_records ? capacity : 0;
    }
    return 0;
}

int CVRKTMyShot::Release()
{
    delete[] m_records;
    m_records = nullptr;
    m_capacity = 0;
    m_liveCount = 0;
    return 0;
}

// Only Free slots are taken, so a Leaving slot can be reused only after the next Update has freed
// it.
void CVRKTMyShot::Add(const VRKTShotRecord* record)
{
    if (!record) {
        return;
    }
    for (int i = 0; i < m_capacity; ++i) {
        if (m_records[i].kind == VRKTShotFree) {
            m_records[i] = *record;
            return;
        }
    }
}

const VRKTShotRecord* CVRKTMyShot::GetRecord(int index) const
{
    return index >= 0 && index < m_capacity ? &m_records[index] : nullptr;
}

void CVRKTMyShot::Project(VRKTShotRecord* r, const D3DXVECTOR3* position)
{
    ProjectToScreen(r->screen, position, VRKTStageView(m_stage));
}

int CVRKTMyShot::Update()
{
    ++Timer;
    ++Sequence;
    m_liveCount = 0;
    for (int i = 0; i < m_capacity; ++i) {
        VRKTShotRecord* r = &m_records[i];
        if (r->kind == VRKTShotFree) {
            continue;
        }
        ++r->age;
        ++m_liveCount;  // also a record this update frees
        D3DXVECTOR3 at;
        switch (r->kind) {
        case VRKTShotNormal:
            Move(r);
            at = Position(*r);
            Project(r, &at);
            // A normal shot that leaves the field spends one update as Leaving, when it is neither
            // hit-tested nor drawn, before its slot becomes free.
            if (!VRKTShotInField(r->screen)) {
                r->kind = VRKTShotLeaving;
                r->age = 0;
            }
            break;
        case VRKTShotLeaving:
            r->kind = VRKTShotFree;
            break;
        // A column stands still and lasts only while its age is 1. At age 2 it is freed whether or
        // not it hit.
        case VRKTShotColumn:
            if (r->age > 1) {
                Free(r);
                break;
            }
            at = Position(*r);
            Project(r, &at);
            if (!VRKTShotInField(r->screen)) {
                Free(r);
            }
            break;
        case VRKTShotCharged:
            Move(r);
            at = Position(*r);
            Project(r, &at);
            if (!VRKTShotInField(r->screen)) {
                Free(r);
            }
            break;
        // Column hits, and any kind not listed above, are freed on their next update.
        default:
            Free(r);
            break;
        }
    }
    return 0;
}

int CVRKTMyShot::FindNext(int index) const
{
    for (int i = index < 0 ? 0 : index; i < m_capacity; ++i) {
        int32_t kind = m_records[i].kind;
        if (kind == VRKTShotNormal || kind == VRKTShotColumn || kind == VRKTShotCharged) {
            return i;
        }
    }
    return -1;
}

int CVRKTMyShot::UpdateAfter()
{
    CVRKTEnemyControl* pool = m_stage ? m_stage->GetEnemyControl() : nullptr;
    if (!pool) {
        return 0;
    }
    // FindNext skips Leaving and ColumnHit records, so a shot that is already leaving and a column
    // that has already hit are not tested again.
    for (int i = FindNext(0); i >= 0; i = FindNext(i + 1)) {
        VRKTShotRecord* r = &m_records[i];
        if (r->kind == VRKTShotColumn) {
            // A column asks for the nearest enemy it reaches. Without one, its end is searched up
            // to screen height 0, the top edge.
            float* hit = pool->BeamHitNearest(r->screen, r->damage);
            if (hit) {
                OnColumnHit(i, hit);
            } else {
                ComputeColumnEnd(i, 0.0f);
            }
        } else if (pool->HitFirst(r->screen, r->damage) > 0) {
            OnShotHit(i);
        }
    }
    return 0;
}

void CVRKTMyShot::OnShotHit(int index)
{
    VRKTShotRecord* r = &m_records[index];
    // A charged shot goes on through the enemy.
    if (r->kind == VRKTShotNormal) {
        Free(r);
    }
    VRKTSpawnShipEffect(m_app, kEffectHit, r->screen[0], r->screen[1]);
    VRKTSpawnShipEffect(m_app, kEffectHitSparks, r->screen[0], r->screen[1]);
}

void CVRKTMyShot::OnColumnHit(int index, const float* at)
{
    // The column stops being tested and drawn at once, and Update frees it in the next frame.
    m_records[index].kind = VRKTShotColumnHit;
    VRKTSpawnShipEffect(m_app, kEffectColumnHit, at[0], at[1]);
}

void CVRKTMyShot::ComputeColumnEnd(int index, float targetHeight)
{
    if (index < 0 || index >= m_capacity || !m_stage) {
        return;
    }
    VRKTShotRecord* r = &m_records[index];
    const D3DXVECTOR3& y = *m_stage->GetScreenAxisY();
    D3DXVECTOR3 at = Position(*r);
    // When even the first step reaches the target, the column ends where it starts and
    // draws nothing.
    float end[2] = { r->screen[0], r->screen[1] };
    float step[2];
    for (int n = 0; n < kColumnSteps; ++n) {
        // The stage's Y axis spans 10 screen pixels downwards, so subtracting three of it moves
        // the point about 30 pixels up the screen. Example: with a start at y 500 and a target of
        // 0, the steps land near 470, 440 and so on down to 20. The next step, near -10, stops the
        // loop and the end stays at 20.
        at -= y * 3.0f;
        ProjectToScreen(step, &at, VRKTStageView(m_stage));
        if (!(targetHeight < step[1])) {
            break;
        }
        end[0] = step[0];
        end[1] = step[1];
    }
    r->columnEnd[0] = end[0];
    r->columnEnd[1] = end[1];
}

int CVRKTMyShot::Render()
{
    CMirqSprite* sprite = m_app ? m_app->GetSprite() : nullptr;
    if (!sprite) {
        return 0;
    }
    for (int i = 0; i < m_capacity; ++i) {
        const VRKTShotRecord& r = m_records[i];
        switch (r.kind) {
        case VRKTShotNormal:
            // Normal shots are drawn at half scale and charged shots at full scale, both turned by
            // the record's angle.
            sprite->Draw(VRKTSlotShot, r.screen[0], r.screen[1], 0.5f, 0.5f, r.angle, MirqBlendAlpha, 255, 0xFFFFFFFF);
            break;
        case VRKTShotCharged:
            sprite->Draw(VRKTSlotShot, r.screen[0], r.screen[1], 1.0f, 1.0f, r.angle, MirqBlendAlpha, 255, 0xFFFFFFFF);
            break;
        case VRKTShotColumn:
            // Glow sprites are drawn every 10 pixels from the shot up to its end. From y 500 to an
            // end at 200 that is 30 sprites, the last one at 210. An end at or below the start
            // draws none.
            for (float y = r.screen[1]; y > r.columnEnd[1]; y -= 10.0f) {
                sprite->Draw(VRKTSlotShotGlow, r.screen[0], y, 0.5f, 0.5f, 0.0f, MirqBlendAddConstAlpha, 255,
                             0xFFFFFFFF);
            }
            break;
        default:
            break;
        }
    }
    return 0;
}

int CVRKTMyShot::RenderLayout()
{
    if (m_app && m_app->GetSettings().Debug != 0) {
        char line[32];
        std::snprintf(line, sizeof(line), "Shot:%3d/%3d", m_liveCount, m_capacity);
        RECT rect = { 500, 525, 800, 550 };
        MirqDrawText(m_app->GetTextFont(), line, &rect, DT_RIGHT, 0xFFFFFFFF);
    }
    return 0;
}

/*
 * Runs a fixed pool of homing lasers, with each slot pairing a Bezier path with its target enemy's
 * index (-1 for none). Fire seeds a free path from the ship. Update advances every path a frame,
 * pulling its end onto a living target or letting it finish. UpdateAfter hurts the target on the
 * exact frame a path arrives, and Render draws each path's stored history as a textured ribbon.
 * Update must run before UpdateAfter each frame, since the damage split uses the live count Update
 * just took.
 */
#include "VRKTLaser.h"

#include "MirqBezier.h"
#include "MirqGraphic.h"
#include "MirqPi.h"
#include "MirqSprite.h"
#include "VRKT.h"
#include "VRKTEnemy.h"
#include "VRKTEnemyControl.h"
#include "VRKTMyShip.h"
#include "VRKTScriptServices.h"
#include "VRKTStage.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// The damage of one arrival, divided among the lasers in flight.
const int kDamage = 5000;
const int kSoundHit = 6;
// Half the ribbon's width in screen pixels, so the full ribbon is 20 pixels across.
const float kHalfWidth = 10.0f;

struct Side {
    float plus[2];
    float minus[2];
};

// Returns the points kHalfWidth either side of p along theta; callers pass the segment direction
// plus a right angle, so the points lie across the ribbon.
Side SidePoints(const D3DXVECTOR2& p, float theta)
{
    float dx = std::cos(theta) * kHalfWidth;
    float dy = std::sin(theta) * kHalfWidth;
    Side s = { { p.x + dx, p.y + dy }, { p.x - dx, p.y - dy } };
    return s;
}

} // namespace

CVRKTLaser::CVRKTLaser(CVRKT* app, CVRKTStage* stage, int count, int trailLength)
    : CVRKTObjBase(app), m_count(0), m_trailLength(0), m_flightFrames(20), m_paths(nullptr), m_targets(nullptr),
      m_liveCount(0), m_stage(stage)
{
    // The result is dropped: a refused or failed Setup leaves an empty pool, in which Fire always
    // returns false.
    Setup(count, trailLength);
}

CVRKTLaser::~CVRKTLaser()
{
    CVRKTLaser::Release();
}

int CVRKTLaser::Setup(int count, int trailLength)
{
    // Release first so a second Setup frees the old pool; the laser picture is read even when the
    // counts below are refused.
    Release();
    if (m_app) {
        m_app->ReadPicture(VRKTSlotLaser, VRKTSlotOwnerStage);
    }
    if (count <= 0 || trailLength <= 0) {
        return 0;
    }
    m_paths = new (std::nothrow) CMirqBezier[count];
    m_targets = new (std::nothrow) int32_t[count];
    if (!m_paths || !m_targets) {
        Release();
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        m_paths[i].AllocHistory(static_cast<uint32_t>(trailLength));
        m_targets[i] = -1;
    }
    m_count = count;
    m_trailLength = trailLength;
    return 1;
}

int CVRKTLaser::Release()
{
    delete[] m_paths;
    m_paths = nullptr;
    delete[] m_targets;
    m_targets = nullptr;
    m_count = 0;
    return 1;
}

bool CVRKTLaser::IsActive(int slot) const
{
    return m_paths && slot >= 0 && slot < m_count && m_paths[slot].IsValid();
}

const CMirqBezier* CVRKTLaser::GetPath(int slot) const
{
    return m_paths && slot >= 0 && slot < m_count ? &m_paths[slot] : nullptr;
}

int CVRKTLaser::GetTarget(int slot) const
{
    return m_targets && slot >= 0 && slot < m_count ? m_targets[slot] : -1;
}

bool CVRKTLaser::Fire(const D3DXVECTOR3* start, const D3DXVECTOR3* target, int enemy)
{
    if (!start || !target) {
        return false;
    }
    D3DXVECTOR4 toTarget(target->x - start->x, target->y - start->y, target->z - start->z, 1.0f);
    D3DXVECTOR4 n;
    D3DXVec4Normalize(&n, &toTarget);
    D3DXVECTOR3 d(n.x, n.y, n.z);
    D3DXMATRIX turn;
    D3DXMatrixRotationYawPitchRoll(&turn, std::atan2(d.x, d.z), 0.0f, std::atan2(d.y, d.x));
    // A fresh angle is drawn for every slot tried, busy ones included, so the number of draws
    // grows with the busy slots ahead of the free one.
    for (int i = 0; i < m_count; ++i) {
        // Only the drawn path depends on this draw, so a replay need not repeat it.
        float a = static_cast<float>(std::rand() % 360) * MIRQ_PI_ROUNDED / 180.0f;
        D3DXVECTOR3 out(2.0f * std::cos(a), 2.0f * std::sin(a), 1.0f);
        D3DXVECTOR4 v;
        D3DXVec3Transform(&v, &out, &turn);
        // The control point lies 50 units behind the start, against the target direction and
        // pushed sideways by the rotated offset, so the path swings back and out before curving
        // in.
        D3DXVECTOR3 control = *start + (d + D3DXVECTOR3(v.x, v.y, v.z)) * -50.0f;
        CMirqBezier& path = m_paths[i];
        if (!path.IsValid()) {
            path.AllocHistory(static_cast<uint32_t>(m_trailLength));
            // The flight lasts m_flightFrames, which the constructor sets to 20.
            path.Start(&start->x, &control.x, &target->x, m_flightFrames);
            m_targets[i] = enemy;
            return true;
        }
    }
    return false;
}

int CVRKTLaser::Update()
{
    CVRKTEnemyControl* pool = m_stage ? m_stage->GetEnemyControl() : nullptr;
    // Counts paths in flight at the start of the frame, finishing ones excluded.
    m_liveCount = 0;
    for (int i = 0; i < m_count; ++i) {
        CMirqBezier& path = m_paths[i];
        // A finishing path keeps advancing and storing its last point so the ribbon's tail catches
        // up, and it is freed at its end time.
        if (path.IsFinishing()) {
            path.Advance(1);
            path.StoreCurrent();
            if (path.GetTime() >= path.GetEndTime()) {
                path.FreeHistory();
            }
        } else if (path.IsValid()) {
            ++m_liveCount;
            path.Advance(1);
            if (path.IsFinished()) {
                path.FreeHistory();
                continue;
            }
            // The end follows the target every frame; a dead or missing target drops it to -1 and
            // starts the finishing run.
            CVRKTEnemy* enemy = m_targets[i] >= 0 && pool ? pool->GetEnemy(m_targets[i]) : nullptr;
            if (enemy && enemy->IsAlive()) {
                path.SetEnd(&enemy->GetPosition()->x);
                path.StoreRetargeted();
            } else {
                m_targets[i] = -1;
                path.SetFinishing();
                path.StoreCurrent();
            }
        }
    }
    return 1;
}

int CVRKTLaser::UpdateAfter()
{
    CVRKTEnemyControl* pool = m_stage ? m_stage->GetEnemyControl() : nullptr;
    if (!pool) {
        return 1;
    }
    for (int i = 0; i < m_count; ++i) {
        const CMirqBezier& path = m_paths[i];
        // Only the frame whose time equals the duration hits, so each laser hurts once.
        if (!path.IsValid() || m_targets[i] < 0 || path.GetTime() != path.GetDuration()) {
            continue;
        }
        CVRKTEnemy* enemy = pool->GetEnemy(m_targets[i]);
        if (!enemy || !enemy->IsAlive()) {
            continue;
        }
        // Every laser in flight shares the hit.
        int damage = m_liveCount > 0 ? kDamage / m_liveCount : kDamage;
        // Example: nine lasers in flight each deal 5000 / 9 = 555.
        enemy->AddLife(-damage, 1);
        VRKTPlaySound(m_app, kSoundHit);
    }
    return 1;
}

int CVRKTLaser::Render()
{
    CMirqGraphic* graphic = m_app ? m_app->GetGraphic() : nullptr;
    CMirqSprite* sprite = m_app ? m_app->GetSprite() : nullptr;
    if (!graphic || !graphic->GetDevice() || !sprite) {
        return 1;
    }
    IDirect3DDevice9* device = graphic->GetDevice();
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    const D3DXMATRIX* view = VRKTStageView(m_stage);
    const float last = static_cast<float>(m_trailLength - 1);
    for (int i = 0; i < m_count; ++i) {
        const CMirqBezier& path = m_paths[i];
        if (!path.IsValid()) {
            continue;
        }
        int t = path.GetTime();
        int c = path.GetClampedTime();
        int n = path.GetDuration();
        if (c == 0) {
            continue;
        }
        // s counts frames past arrival and sets the first texture row: with a trail of 20 and a
        // duration of 20, at time 25 s starts at 5, so at most 14 segments (s 5 to 18) are drawn.
        int s = t > n ? t - n : 0;
        D3DXVECTOR2 a(0.0f, 0.0f);
        Side aSide = {};
        bool first = true;
        // From the newest point back; after the arrival the old end drops a point a frame.
        for (int k = c; k >= 1 && s < m_trailLength - 1 && s < t; --k, ++s) {
            D3DXVECTOR3 pa, pb;
            D3DXVECTOR2 b(0.0f, 0.0f);
            // Only the first segment projects its own start; later ones reuse the previous end and
            // side points, so neighbouring quads share edges.
            if (first) {
                path.GetHistoryPoint(&pa.x, k);
                graphic->WorldToScreen(&a, &pa, view);
            }
            path.GetHistoryPoint(&pb.x, k - 1);
            graphic->WorldToScreen(&b, &pb, view);
            float theta = std::atan2(b.y - a.y, b.x - a.x) + MIRQ_PI_ROUNDED / 2.0f;
            if (first) {
                aSide = SidePoints(a, theta);
                first = false;
            }
            Side bSide = SidePoints(b, theta);
            float v0 = static_cast<float>(s) / last;
            float v1 = static_cast<float>(s + 1) / last;
            // The plus half takes u 0 to 0.5 and the minus half 0.5 to 1, meeting on the centre
            // line from a to b.
            sprite->DrawQuadUV(VRKTSlotLaser, aSide.plus[0], aSide.plus[1], a.x, a.y, b.x, b.y, bSide.plus[0],
                               bSide.plus[1], 0.0f, v0, 0.5f, v1, MirqBlendAddConstAlpha, 255, 0xFFFFFFFF);
            sprite->DrawQuadUV(VRKTSlotLaser, a.x, a.y, aSide.minus[0], aSide.minus[1], bSide.minus[0], bSide.minus[1],
                               b.x, b.y, 0.5f, v0, 1.0f, v1, MirqBlendAddConstAlpha, 255, 0xFFFFFFFF);
            a = b;
            aSide = bSide;
        }
    }
    return 1;
}

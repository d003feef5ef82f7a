/*
 * Keeps a fixed array of lock markers, each going from free to locking, locked and releasing as
 * its age in frames reaches lockFrames. Search is the step that adds locks. It first refreshes the
 * screen position of each locking or locked marker from the stage's enemy pool and releases
 * markers whose enemy is gone or dead. Only when no marker is still locking does it pass the
 * nearest unmarked enemy in range to Lock. Update ages the markers, Render draws each one at its
 * stored screen position, and Init must run first or there are no markers to work on.
 */
#include "VRKTEnemyLock.h"

#include "MirqGraphic.h"
#include "MirqPi.h"
#include "MirqSprite.h"
#include "MirqText.h"
#include "VRKT.h"
#include "VRKTEnemy.h"
#include "VRKTEnemyControl.h"
#include "VRKTStage.h"

#include <cmath>
#include <cstdio>
#include <new>

CVRKTEnemyLock::CVRKTEnemyLock(CVRKT* app, CVRKTStage* stage)
    : CVRKTSceneBase(app, 0), m_stage(stage), m_markers(nullptr), m_capacity(0), m_lockFrames(0)
{
}

CVRKTEnemyLock::~CVRKTEnemyLock()
{
    CVRKTEnemyLock::Release();
}

// Release runs first, so a second Init frees the old array instead of leaking it. A failed nothrow
// allocation, or a capacity of 0 or less, leaves m_capacity at 0, so every loop over the markers
// runs zero times.
int CVRKTEnemyLock::Init(int capacity, int lockFrames)
{
    Timer = 0;
    Sequence = 0;
    Release();
    if (m_app) {
        m_app->ReadPicture(VRKTSlotLockOn, VRKTSlotOwnerStage);
    }
    if (capacity > 0) {
        m_markers = new (std::nothrow) VRKTLockMarker[capacity]();
        m_capacity = m_markers ? capacity : 0;
    }
    m_lockFrames = lockFrames;
    return 0;
}

int CVRKTEnemyLock::Release()
{
    delete[] m_markers;
    m_markers = nullptr;
    m_capacity = 0;
    return 0;
}

// A marker moves on when its age reaches m_lockFrames. With lockFrames 8, a new lock draws as
// locking for its first 8 updates, and a release frees the marker on the 8th update after it.
// Locked markers only age; they stay until Release(int) or Search changes them.
int CVRKTEnemyLock::Update()
{
    int inUse = 0;
    for (int i = 0; i < m_capacity; ++i) {
        VRKTLockMarker& m = m_markers[i];
        if (m.state == VRKTLockFree) {
            continue;
        }
        ++inUse;  // also a marker freed here
        ++m.age;
        if (m.age >= m_lockFrames) {
            if (m.state == VRKTLockLocking) {
                m.state = VRKTLockLocked;
                m.age = 0;
            } else if (m.state == VRKTLockReleasing) {
                m.state = VRKTLockFree;
                m.age = 0;
            }
        }
    }
    return inUse;
}

int CVRKTEnemyLock::CountInUse() const
{
    int n = 0;
    for (int i = 0; i < m_capacity; ++i) {
        n += m_markers[i].state != VRKTLockFree ? 1 : 0;
    }
    return n;
}

// Releasing markers still count here. Release(int) leaves the enemy index in place, so an enemy
// whose marker is fading cannot be locked again until that marker is free.
bool CVRKTEnemyLock::Marks(int enemy) const
{
    for (int i = 0; i < m_capacity; ++i) {
        if (m_markers[i].state != VRKTLockFree && m_markers[i].enemy == enemy) {
            return true;
        }
    }
    return false;
}

int CVRKTEnemyLock::Search(const float* point, float radius2)
{
    CVRKTEnemyControl* pool = m_stage ? m_stage->GetEnemyControl() : nullptr;
    if (!m_markers || !pool || !point) {
        return 0;
    }
    bool locking = false;
    for (int i = 0; i < m_capacity; ++i) {
        VRKTLockMarker& m = m_markers[i];
        if (m.state != VRKTLockLocking && m.state != VRKTLockLocked) {
            continue;
        }
        locking = locking || m.state == VRKTLockLocking;
        CVRKTEnemy* enemy = pool->GetEnemy(m.enemy);
        if (!enemy || !enemy->IsAlive()) {
            m.state = VRKTLockReleasing;
            m.age = 0;
            m.enemy = -1;
            m.screen[0] = m.screen[1] = 0.0f;
        } else {
            m.screen[0] = enemy->GetScreenPos()[0];
            m.screen[1] = enemy->GetScreenPos()[1];
        }
    }
    // A new lock waits until the last one has locked.
    if (locking) {
        return 0;
    }
    // The pool's sorted order decides which enemy is taken: the first entry not already marked
    // whose distance is below radius2. Entries out of range are skipped and do not end the scan.
    int n = pool->SortByDistance(point);
    const int32_t* indices = pool->GetSortedIndices();
    const float* distances = pool->GetSortedDistances();
    for (int k = 0; k < n && indices && distances; ++k) {
        if (Marks(indices[k])) {
            continue;
        }
        if (distances[k] < radius2) {
            // With every marker in use nothing was locked, and nothing is reported.
            return Lock(indices[k]) >= 0 ? 1 : 0;
        }
    }
    return 0;
}

// Takes the lowest free marker. The enemy index is stored even when the pool has no such enemy,
// and the screen position then stays 0, 0.
int CVRKTEnemyLock::Lock(int enemy)
{
    CVRKTEnemyControl* pool = m_stage ? m_stage->GetEnemyControl() : nullptr;
    CVRKTEnemy* target = pool ? pool->GetEnemy(enemy) : nullptr;
    for (int i = 0; i < m_capacity; ++i) {
        VRKTLockMarker& m = m_markers[i];
        if (m.state == VRKTLockFree) {
            m.state = VRKTLockLocking;
            m.age = 0;
            m.enemy = enemy;
            m.screen[0] = target ? target->GetScreenPos()[0] : 0.0f;
            m.screen[1] = target ? target->GetScreenPos()[1] : 0.0f;
            return i;
        }
    }
    return -1;
}

// Indices out of range are ignored. A free marker set to releasing this way is counted and drawn
// until Update frees it again.
void CVRKTEnemyLock::Release(int marker)
{
    VRKTLockMarker* m = Get(marker);
    if (m) {
        m->state = VRKTLockReleasing;
        m->age = 0;
    }
}

VRKTLockMarker* CVRKTEnemyLock::Get(int marker)
{
    return m_markers && marker >= 0 && marker < m_capacity ? &m_markers[marker] : nullptr;
}

bool CVRKTEnemyLock::IsLocked(int marker) const
{
    if (!m_markers || marker < 0 || marker >= m_capacity) {
        return false;
    }
    int32_t state = m_markers[marker].state;
    return state == VRKTLockLocking || state == VRKTLockLocked;
}

int CVRKTEnemyLock::Render()
{
    CMirqSprite* sprite = m_app ? m_app->GetSprite() : nullptr;
    if (!sprite) {
        return 0;
    }
    const int32_t l = m_lockFrames;
    for (int i = 0; i < m_capacity; ++i) {
        const VRKTLockMarker& m = m_markers[i];
        const float x = m.screen[0];
        const float y = m.screen[1];
        switch (m.state) {
        case VRKTLockLocking: {
            // A square that closes in on the enemy and turns less as it does.
            float turn = static_cast<float>((l - m.age) * 60) / static_cast<float>(l);
            float size = static_cast<float>(l) / static_cast<float>(m.age + 1) * 32.0f;
            float c[8];
            for (int k = 0; k < 4; ++k) {
                float a = (static_cast<float>(k) * 90.0f + turn) * MIRQ_PI_ROUNDED / 180.0f;
                c[k * 2] = x + std::cos(a) * size;
                c[k * 2 + 1] = y + std::sin(a) * size;
            }
            sprite->DrawBox(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], 0xFFFFFFFF, MirqBlendAlphaConstAlpha,
                            255);
            break;
        }
        case VRKTLockLocked:
            sprite->Draw(VRKTSlotLockOn, x, y, 1.0f, 1.0f, 0.0f, MirqBlendAlphaConstAlpha, 255, 0xFFFFFFFF);
            break;
        case VRKTLockReleasing: {
            // With lockFrames 8, age 0 draws at scale 8/9 with alpha 255, and age 4 at scale 1.6
            // with alpha 191, so the picture grows and fades as it is released.
            float scale = static_cast<float>(l) / static_cast<float>(l + 1 - m.age);
            uint32_t alpha = static_cast<uint32_t>((2 * l - m.age) * 255 / (2 * l));
            sprite->Draw(VRKTSlotLockOn, x, y, scale, scale, 0.0f, MirqBlendAlphaConstAlpha, alpha, 0xFFFFFFFF);
            break;
        }
        default:
            break;
        }
    }
    return 0;
}

int CVRKTEnemyLock::RenderLayout()
{
    // Shown only with debug settings: the markers in use, right-aligned in the box from 700 to 800
    // across and 150 to 600 down.
    if (m_app && m_app->GetSettings().Debug != 0) {
        char line[32];
        std::snprintf(line, sizeof(line), "LaserLock = %3d", CountInUse());
        RECT rect = { 700, 150, 800, 600 };
        MirqDrawText(m_app->GetTextFont(), line, &rect, DT_RIGHT, 0xFFFFFFFF);
    }
    return 0;
}

/*
 * Owns the enemy pool as one array whose size is set at load from the enemy list. Each list line
 * gives a type, a model, a texture, a shader and a count of places, and the places are built in
 * list order, so a type's places sit together. Spawns take the first free place of the record's
 * type. Update, Render and the hit tests visit only active places in index order, so the lower
 * index wins a tie. SortByDistance fills two parallel arrays with one slot per place; they are
 * allocated at load and freed by Release.
 */
#include "VRKTEnemyControl.h"

#include "MirqDirectory.h"
#include "MirqGraphic.h"
#include "MirqPi.h"
#include "MirqText.h"
#include "VRKT.h"
#include "VRKTEnemy.h"
#include "VRKTLockScope.h"
#include "VRKTPlacementTable.h"
#include "VRKTStage.h"
#include "VRKTTableFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {


// Uses the same rounded pi as VRKTEnemyData.cpp, so the angles in the debug list compare exactly
// with the ones the scripts see.
float Degrees(float radians)
{
    return radians * 180.0f / MIRQ_PI_ROUNDED;
}

} // namespace

CVRKTEnemyControl::CVRKTEnemyControl(CVRKT* app, CVRKTStage* stage)
    : CVRKTSceneBase(app, 0), m_stage(stage), m_enemies(nullptr), m_count(0), m_sortedDistances(nullptr),
      m_sortedIndices(nullptr)
{
}

CVRKTEnemyControl::~CVRKTEnemyControl()
{
    // Qualified, so the call runs this class's own Release rather than dispatching virtually
    // during destruction.
    CVRKTEnemyControl::Release();
}

int CVRKTEnemyControl::Release()
{
    // Clearing the set lets a module that cannot run be logged again for the next stage loaded
    // into this pool.
    m_reportedModules.clear();
    delete[] m_enemies;
    m_enemies = nullptr;
    delete[] m_sortedDistances;
    m_sortedDistances = nullptr;
    delete[] m_sortedIndices;
    m_sortedIndices = nullptr;
    // With a count of 0, Update, Render, Spawn and the hit tests loop over nothing until the next
    // Load.
    m_count = 0;
    return 0;
}

int CVRKTEnemyControl::Load(const char* file)
{
    // The stage loads on the loader thread: the list logs what it cannot use under the lock.
    CMirqTextFile table(VRKT_TABLE_LINE);
    {
        CVRKTLockScope lock(m_app);
        if (!table.Open(file)) {
            return -1;
        }
    }
    Release();
    VRKTEnemyLine parsed;
    // The first pass only sums the counts, capped at VRKT_ENEMY_PLACES; for example, lines with
    // counts 3 and 5 give 8 places.
    int32_t total = 0;
    while (const char* line = table.NextLine()) {
        VRKTParseEnemyLine(line, &parsed);
        total += parsed.count;
        if (total > VRKT_ENEMY_PLACES) {
            total = VRKT_ENEMY_PLACES;
        }
    }
    // The second pass must read the same lines from the top so that places are built in the order
    // that was counted.
    table.Rewind();
    if (total > 0) {
        // With nothrow, a failed allocation leaves null. A total of 0 skips the allocation
        // entirely, so the check below returns -2 in both cases.
        m_enemies = new (std::nothrow) CVRKTEnemy[total];
        m_sortedDistances = new (std::nothrow) float[total]();
        m_sortedIndices = new (std::nothrow) int32_t[total]();
    }
    if (!m_enemies || !m_sortedDistances || !m_sortedIndices) {
        Release();
        CVRKTLockScope lock(m_app);
        table.NothingUsed();
        table.Close();
        return -2;
    }
    // type is the line's position in the file, counted from 0, and it is what Spawn compares with
    // a record's enemyType.
    int32_t place = 0;
    for (int type = 0; const char* line = table.NextLine(); ++type) {
        // One line's models at a time hold the device.
        CVRKTLockScope lock(m_app);
        if (!VRKTParseEnemyLine(line, &parsed)) {
            table.SkipLine();
        }
        CMirqDirectoryScope folder(".\\graphics_org");
        // place < total stops building once the capped total is reached, even in the middle of a
        // line, so the rest of that line's places are never made.
        for (int32_t i = 0; i < parsed.count && place < total; ++i, ++place) {
            CVRKTEnemy& enemy = m_enemies[place];
            enemy.Bind(m_app, m_stage, m_app->FindShader(parsed.shader), CVRKT::GetShaderKind(parsed.shader));
            // The result is not checked here: a place whose model fails keeps no record, and Spawn
            // passes over it.
            enemy.Setup(type, parsed.model, parsed.texture);
        }
    }
    // The count is set only after every place is built, so no caller sees half-built places
    // through GetEnemy or the loops.
    m_count = total;
    CVRKTLockScope lock(m_app);
    table.Close();
    return 0;
}

CVRKTEnemy* CVRKTEnemyControl::GetEnemy(int index)
{
    return index >= 0 && index < m_count ? &m_enemies[index] : nullptr;
}

int CVRKTEnemyControl::Update()
{
    for (int i = 0; i < m_count; ++i) {
        if (m_enemies[i].IsActive()) {
            m_enemies[i].Update();
        }
    }
    return 0;
}

int CVRKTEnemyControl::Render()
{
    CMirqGraphic* graphic = m_app ? m_app->GetGraphic() : nullptr;
    if (graphic && graphic->GetDevice()) {
        // Depth testing is turned on before any enemy is drawn; without a device it is left as it
        // was.
        graphic->GetDevice()->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    }
    for (int i = 0; i < m_count; ++i) {
        if (m_enemies[i].IsActive()) {
            m_enemies[i].Render();
        }
    }
    return 0;
}

int CVRKTEnemyControl::PostProcess()
{
    // The list is drawn only when the Debug setting is nonzero and a stage is set, because the
    // ship position comes from the stage.
    if (!m_app || m_app->GetSettings().Debug == 0 || !m_stage) {
        return 0;
    }
    const float* ship = m_stage->GetMyShipScreenPos();
    int row = 0;
    for (int i = 0; i < m_count; ++i) {
        CVRKTEnemy& e = m_enemies[i];
        if (!e.IsActive()) {
            continue;
        }
        const float* at = e.GetScreenPos();
        const D3DXVECTOR3* speed = e.GetSpeed();
        // Both angles are in degrees. Aim points from the enemy to the ship on screen, and heading
        // comes from the speed's z and negated x.
        float aim = Degrees(std::atan2(ship[1] - at[1], ship[0] - at[0]));
        float heading = Degrees(std::atan2(speed->z, -speed->x));
        float difference = aim - heading;
        // The loops wrap the difference into the range from -180 up to but not including 180; for
        // example, aim 170 and heading -170 give 340, which becomes -20.
        while (difference >= 180.0f) {
            difference -= 360.0f;
        }
        while (difference < -180.0f) {
            difference += 360.0f;
        }
        char text[64];
        std::snprintf(text, sizeof(text), "%3d:%6.2f %6.2f %6.2f", i, aim, heading, difference);
        // Rows are 12 pixels apart starting at y 50, and the text is right-aligned to x 799.
        RECT rect = { 200, 50 + 12 * row, 799, 550 };
        MirqDrawText(m_app->GetTextFont(), text, &rect, DT_RIGHT, 0xFFFFFFFF);
        ++row;
    }
    return 0;
}

int CVRKTEnemyControl::Spawn(const VRKTPlacementRecord* record)
{
    if (!record) {
        return 0;
    }
    // The first free place of the type in index order takes the record. When every place of that
    // type is busy, the spawn is dropped and 0 is still returned.
    for (int i = 0; i < m_count; ++i) {
        CVRKTEnemy& e = m_enemies[i];
        // A place whose model failed to load has no record and takes no spawn.
        if (!e.IsActive() && e.IsType(record->enemyType) && e.GetRecord()) {
            e.Spawn(record, i);
            break;
        }
    }
    return 0;
}

int CVRKTEnemyControl::HitFirstKind(const float* point, int damage, int kind)
{
    for (int i = 0; i < m_count; ++i) {
        if (m_enemies[i].IsActive() && m_enemies[i].CircleHit(point, damage, kind)) {
            // The result is offset by one so that 0 can mean no hit. The scan stops at the first
            // place whose CircleHit reports a hit, so one call hits at most one enemy.
            return i + 1;
        }
    }
    return 0;
}

int CVRKTEnemyControl::HitFirst(const float* point, int damage)
{
    return HitFirstKind(point, damage, VRKTAttackShot);
}

int CVRKTEnemyControl::HitFirstSword(const float* point, int damage)
{
    return HitFirstKind(point, damage, VRKTAttackSword);
}

float* CVRKTEnemyControl::BeamHitNearest(const float* point, int damage)
{
    CVRKTEnemy* nearest = nullptr;
    float* nearestPos = nullptr;
    for (int i = 0; i < m_count; ++i) {
        if (!m_enemies[i].IsActive()) {
            continue;
        }
        // BeamHit gives a pointer to the enemy's own screen position or null. The pointer returned
        // to the caller therefore stays tied to that place.
        float* at = m_enemies[i].BeamHit(point);
        // The greatest screen y is the nearest above the point; on a tie the lower index.
        if (at && (!nearestPos || at[1] > nearestPos[1])) {
            nearest = &m_enemies[i];
            nearestPos = at;
        }
    }
    if (nearest) {
        // Only the chosen enemy loses life; the others the column crossed are left untouched.
        nearest->AddLife(-damage, VRKTAttackShot);
    }
    return nearestPos;
}

void CVRKTEnemyControl::KillChildren(int index)
{
    for (int i = 0; i < m_count; ++i) {
        CVRKTEnemy& e = m_enemies[i];
        // Only the caller's own children: every other spawn carries parent index 0 too.
        if (e.IsActive() && e.IsChild() && e.GetParent() == index) {
            // Marked as dying with the long death timer rather than freed, so each child's own
            // Update handles the rest.
            e.SetState(VRKTEnemyDying);
            e.SetTimer(VRKT_ENEMY_DEATH_TIMER);
        }
    }
}

int CVRKTEnemyControl::SortByDistance(const float* point)
{
    int n = 0;
    for (int i = 0; i < m_count; ++i) {
        // Only alive enemies count, meaning active with life above 0, so dying places never appear
        // in the sorted arrays.
        if (!m_enemies[i].IsAlive()) {
            continue;
        }
        float d = m_enemies[i].Distance2(point);
        int at = 0;
        // This is an insertion sort. It moves past equal distances, so ties keep pool order; for
        // example, distances 4, 9, 4 give the indices 0, 2, 1.
        while (at < n && !(m_sortedDistances[at] > d)) {
            ++at;
        }
        for (int k = n; k > at; --k) {
            m_sortedDistances[k] = m_sortedDistances[k - 1];
            m_sortedIndices[k] = m_sortedIndices[k - 1];
        }
        m_sortedDistances[at] = d;
        m_sortedIndices[at] = i;
        ++n;
    }
    return n;
}

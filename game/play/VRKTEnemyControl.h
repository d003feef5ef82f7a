// The enemy pool: every enemy of the stage, built by type from the enemy list, spawned
// into free places, updated and drawn in pool order, and the weapons' hit tests.
#pragma once
#include "VRKTEnemyLine.h"
#include "VRKTSceneBase.h"
#include "VRKTScriptBinding.h"

#include <cstdint>
#include <set>
#include <string>

class CVRKTStage;
class CVRKTEnemy;
struct VRKTPlacementRecord;

class CVRKTEnemyControl : public CVRKTSceneBase {
public:
    CVRKTEnemyControl(CVRKT* app, CVRKTStage* stage);
    ~CVRKTEnemyControl() override;

    int Release() override;
    int Update() override;
    int Render() override;
    // The debug list of the enemies on the screen.
    int PostProcess() override;
    using CVRKTSceneBase::Load;
    // 0, -1 the file cannot be opened, -2 the counts add up to 0.
    virtual int Load(const char* file);
    // The pool index of the enemy hit plus 1, or 0.
    virtual int HitFirst(const float* point, int damage);
    virtual int HitFirstSword(const float* point, int damage);
    // The screen position of the enemy the column hit, or null.
    virtual float* BeamHitNearest(const float* point, int damage);

    CVRKTEnemy* GetEnemy(int index);
    virtual int Spawn(const VRKTPlacementRecord* record);
    // A module that an enemy would run but cannot (VRKTCheckModule) is logged once for the
    // pool's stage, with who named it: namer() gives that part of the line, and is called
    // only when there is something to log.
    template <class Namer>
    void CheckModule(const char* module, Namer namer);
    void KillChildren(int index);
    // The number of alive enemies, now listed nearest first.
    int SortByDistance(const float* point);
    const float* GetSortedDistances() const { return m_sortedDistances; }
    const int32_t* GetSortedIndices() const { return m_sortedIndices; }
    int32_t GetCount() const { return m_count; }

protected:
    int HitFirstKind(const float* point, int damage, int kind);

    CVRKTStage* m_stage;
    CVRKTEnemy* m_enemies;
    int32_t m_count;
    float* m_sortedDistances;
    int32_t* m_sortedIndices;
    std::set<std::string> m_reportedModules;
};

template <class Namer>
void CVRKTEnemyControl::CheckModule(const char* module, Namer namer)
{
    VRKTModuleState state = VRKTCheckModule(m_app, module, "script");
    if (state != VRKTModuleRuns && m_reportedModules.insert(module ? module : "").second) {
        VRKTLogModule(state, namer(), module, "script");
    }
}

// The enemy pool without a device: the pool that the enemy list's lines build (the lines
// alone: tests/game/core/test_VRKTEnemyLine.cpp), the places whose model failed, and the
// weapons' hit tests, the distance sort and the end of an enemy's children on places the
// test brings to life itself.
#include "EnemyTestSupport.h"

#include "MirqLog.h"
#include "VRKTEnemy.h"

#include <filesystem>

namespace {

class EnemyPool : public ::testing::Test {
protected:
    void SetUp() override
    {
        VRKTInitLock();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(zvtest::FreshDir());
        pool = new CVRKTEnemyControl(&app, nullptr);
    }
    void TearDown() override
    {
        delete pool;
        app.Release();
        std::filesystem::current_path(m_previous);
        VRKTDeleteLock();
    }
    int Load(const std::string& text)
    {
        zvtest::WriteFile("enemies.txt", text);
        return pool->Load("enemies.txt");
    }
    // Places brought to life at screen points: no model loads without a device, so the
    // pool itself would spawn nothing.
    CVRKTEnemy* Live(int index, float x, float y, float radius = 10.0f, int life = 1000)
    {
        VRKTPlacementRecord r = zvenemy::SpawnRecord(0, nullptr, 0.0f, 0.0f, 0.0f, life, radius);
        CVRKTEnemy* e = pool->GetEnemy(index);
        e->Spawn(&r, index);
        float at[2] = { x, y };
        e->SetScreenPos(at);
        return e;
    }

    CVRKT app;
    CVRKTEnemyControl* pool = nullptr;

private:
    std::filesystem::path m_previous;
};

} // namespace

TEST_F(EnemyPool, EveryLineIsATypeAndItsCountItsPlaces)
{
    ASSERT_EQ(Load("2,a.x,MODEL,a.png\n0,b.x,MODEL,b.png\n3,c.x,BOSS,c.png\n"), 0);
    ASSERT_EQ(pool->GetCount(), 5);
    const int types[] = { 0, 0, 2, 2, 2 };
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(pool->GetEnemy(i)->IsType(types[i])) << i;
        EXPECT_FALSE(pool->GetEnemy(i)->IsActive()) << i;
    }
    EXPECT_EQ(pool->GetEnemy(2)->GetShaderKind(), VRKTShaderBoss);
    EXPECT_EQ(pool->GetEnemy(5), nullptr);
    EXPECT_EQ(pool->GetEnemy(-1), nullptr);
    EXPECT_EQ(pool->GetSortedIndices() != nullptr, true);
}

TEST_F(EnemyPool, LoadResults)
{
    EXPECT_EQ(pool->Load("missing.txt"), -1);
    EXPECT_EQ(Load("0,a.x,MODEL,a.png\n0,b.x,MODEL,b.png\n"), -2);
    EXPECT_EQ(pool->GetCount(), 0);
    EXPECT_EQ(Load(""), -2);
    // The last line needs no newline to count.
    EXPECT_EQ(Load("1,a.x,MODEL,a.png\n2,b.x,MODEL,b.png"), 0);
    EXPECT_EQ(pool->GetCount(), 3);
    EXPECT_TRUE(pool->GetEnemy(2)->IsType(1));
    // A missing file keeps the pool there was.
    EXPECT_EQ(pool->Load("missing.txt"), -1);
    EXPECT_EQ(pool->GetCount(), 3);
}

TEST_F(EnemyPool, WhatTheListCannotUseIsNamedInTheLogWithTheFile)
{
    const std::string file = "[enemies.txt]";
    const std::string open = "Err :データファイル[missing.txt]が開けません。ErrorCode[00120001]\n";
    const std::string noLine = "Err :データファイル" + file + "に使える行がありません。ErrorCode[00120002]\n";
    const std::string skipped = "Warn:データファイル" + file + "に使えない行があり、飛ばしました。WarningCode[00120050]\n";
    const std::string cut = "Warn:データファイル" + file + "は行の途中で終わっています。WarningCode[00120051]\n";
    struct Case {
        const char* name;
        const char* text;  // of enemies.txt; null to load missing.txt
        int result;
        std::string logged;  // the data-file lines of the log
    };
    const Case cases[] = {
        { "whole", "1,a.x,MODEL,a.png\n", 0, "" },
        { "missing", nullptr, -1, open },
        { "empty", "", -2, noLine },
        { "no places", "0,a.x,MODEL,a.png\n", -2, noLine },
        { "a line without its texture", "1,a.x,MODEL,a.png\n2,b.x\n", 0, skipped },
        { "cut to a few bytes", "1,a.x,MO", 0, noLine + cut },
        // A last line without its line end reads without its texture.
        { "cut inside its last line", "1,a.x,MODEL,a.png\n1,b.x,MODEL,b.p", 0, skipped + cut },
    };
    std::string log = zvtest::FreshDir() + "/pool.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log);
        MirqLogOpen(log.c_str(), 0);
        EXPECT_EQ(c.text ? Load(c.text) : pool->Load("missing.txt"), c.result);
        MirqLogOpen("", 0);
        std::string text = zvtest::ReadFile(log, false);
        std::string data;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = text.substr(at, end + 1 - at);
            if (line.find("データファイル") != std::string::npos) {
                data += line;
            }
        }
        EXPECT_EQ(data, c.logged) << text;
    }
}

TEST_F(EnemyPool, HugeCountsAreCutToThePoolLimit)
{
    ASSERT_EQ(Load("99999999999,a.x,MODEL,a.png\n4095,b.x,MODEL,b.png\n"), 0);
    EXPECT_EQ(pool->GetCount(), VRKT_ENEMY_PLACES);
    EXPECT_TRUE(pool->GetEnemy(VRKT_ENEMY_PLACES - 1)->IsType(0));
}

TEST_F(EnemyPool, APlaceWithoutItsModelTakesNoSpawnAndNeverRuns)
{
    ASSERT_EQ(Load("2,missing.x,MODEL,a.png\n"), 0);
    VRKTPlacementRecord r = zvenemy::SpawnRecord(0, "enemy", 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(pool->Spawn(&r), 0);
    EXPECT_FALSE(pool->GetEnemy(0)->IsActive());
    EXPECT_FALSE(pool->GetEnemy(1)->IsActive());
    EXPECT_EQ(pool->GetEnemy(0)->GetRecord(), nullptr);
    // Even made active by force, such a place is updated and drawn without a record.
    pool->GetEnemy(0)->SetState(1);
    EXPECT_EQ(pool->Update(), 0);
    EXPECT_EQ(pool->Render(), 0);
    EXPECT_EQ(pool->GetEnemy(0)->GetTimer(), 0);
    EXPECT_EQ(pool->Spawn(nullptr), 0);
}

TEST_F(EnemyPool, CircleHitsGiveTheFirstEnemysIndexPlusOne)
{
    ASSERT_EQ(Load("5,a.x,MODEL,a.png\n"), 0);
    CVRKTEnemy* first = Live(0, 100.0f, 100.0f);
    CVRKTEnemy* second = Live(1, 100.0f, 100.0f);
    const float inside[2] = { 100.0f, 105.0f };
    EXPECT_EQ(pool->HitFirst(inside, 30), 1) << "place 0 is a hit like any other";
    EXPECT_EQ(first->GetLife(), 970);
    EXPECT_EQ(first->GetLastAttack(), 0);
    EXPECT_EQ(second->GetLife(), 1000) << "only the first enemy hit loses life";
    EXPECT_EQ(pool->HitFirstSword(inside, 20), 1);
    EXPECT_EQ(first->GetLastAttack(), 2);
    const float edge[2] = { 110.0f, 100.0f };  // exactly the radius away: no hit
    EXPECT_EQ(pool->HitFirst(edge, 1), 0);
    first->SetState(3);  // dying enemies still stop shots
    EXPECT_EQ(pool->HitFirst(inside, 1), 1);
    first->SetState(0);
    EXPECT_EQ(pool->HitFirst(inside, 1), 2);
    EXPECT_EQ(first->Distance2(inside), -1.0f);
}

TEST_F(EnemyPool, TheColumnHitsTheNearestEnemyAboveThePoint)
{
    ASSERT_EQ(Load("5,a.x,MODEL,a.png\n"), 0);
    CVRKTEnemy* highest = Live(0, 200.0f, 100.0f);
    CVRKTEnemy* nearer = Live(1, 205.0f, 300.0f);
    CVRKTEnemy* tie = Live(2, 195.0f, 300.0f);
    CVRKTEnemy* below = Live(3, 200.0f, 495.0f);  // less than its radius above the point
    Live(4, 211.0f, 400.0f);                      // outside the column
    const float point[2] = { 200.0f, 500.0f };
    float* hit = pool->BeamHitNearest(point, 40);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit, nearer->GetScreenPos());
    EXPECT_EQ(nearer->GetLife(), 960);
    EXPECT_EQ(tie->GetLife(), 1000) << "on equal y the lower index";
    EXPECT_EQ(highest->GetLife(), 1000);
    EXPECT_EQ(below->GetLife(), 1000);
    const float elsewhere[2] = { 600.0f, 500.0f };
    EXPECT_EQ(pool->BeamHitNearest(elsewhere, 40), nullptr);
}

TEST_F(EnemyPool, SortByDistanceListsTheAliveNearestFirstAndKeepsPoolOrderOnTies)
{
    ASSERT_EQ(Load("6,a.x,MODEL,a.png\n"), 0);
    const float point[2] = { 0.0f, 0.0f };
    EXPECT_EQ(pool->SortByDistance(point), 0);
    Live(0, 30.0f, 40.0f);        // 2500
    Live(1, 10.0f, 0.0f);         // 100
    Live(2, 0.0f, 50.0f);         // 2500, after place 0
    Live(3, 0.0f, 5.0f, 10.0f, 0);  // life 0: not alive
    Live(4, 6.0f, 8.0f);          // 100, after place 1
    ASSERT_EQ(pool->SortByDistance(point), 4);
    const int32_t order[] = { 1, 4, 0, 2 };
    const float distances[] = { 100.0f, 100.0f, 2500.0f, 2500.0f };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pool->GetSortedIndices()[i], order[i]) << i;
        EXPECT_EQ(pool->GetSortedDistances()[i], distances[i]) << i;
    }
}

TEST_F(EnemyPool, KillChildrenEndsOnlyTheCallersChildren)
{
    ASSERT_EQ(Load("6,a.x,MODEL,a.png\n"), 0);
    struct Place {
        int parent;
        uint8_t child;
        bool active;
        int stateAfter;
    };
    const Place places[] = {
        { 2, 1, true, 3 },   // a child of place 2
        { 2, 0, true, 1 },   // parent index 2 but no child
        { 2, 1, false, 0 },  // a child of place 2, already free
        { 0, 0, true, 1 },   // spawned by the table: parent index 0
        { 0, 1, true, 1 },   // a child of place 0
        { 2, 1, true, 3 },
    };
    for (int i = 0; i < 6; ++i) {
        VRKTPlacementRecord r = zvenemy::SpawnRecord(0, nullptr, 0.0f, 0.0f, 0.0f);
        r.parentIndex = places[i].parent;
        r.childFlag = places[i].child;
        if (places[i].active) {
            pool->GetEnemy(i)->Spawn(&r, i);
        }
    }
    pool->KillChildren(2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pool->GetEnemy(i)->GetState(), places[i].stateAfter) << i;
    }
    EXPECT_EQ(pool->GetEnemy(0)->GetTimer(), VRKT_ENEMY_DEATH_TIMER);
    EXPECT_EQ(pool->GetEnemy(0)->GetLife(), 1000) << "nothing is counted or scored";
    pool->KillChildren(0);
    EXPECT_EQ(pool->GetEnemy(3)->GetState(), 1) << "the table's enemies are nobody's children";
    EXPECT_EQ(pool->GetEnemy(4)->GetState(), 3);
}

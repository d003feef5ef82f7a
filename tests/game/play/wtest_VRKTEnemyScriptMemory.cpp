// An enemy's frames while its script keeps the heap a few bytes under the memory limit:
// each frame still lends the record (the host's reserve) and the script's failing
// allocation is logged once; a frame whose record cannot be wrapped at all skips its call,
// logged once too; the frames after the script let its data go run normally.
#include "EnemyTestSupport.h"

#include "MirqLog.h"
#include "MirqScript.h"
#include "VRKTEnemy.h"
#include "game/ScriptAppSupport.h"

#include <filesystem>
#include <vector>

using zvenemy::CEnemyStage;
using zvenemy::CTestApp;

namespace {

const char* const kHoard = R"(hoard: [];
calls: 0;
ran: 0;
fun Fill(n){ hoard.push_back(Array(n)); return true; }
fun Calls(){ return calls; }
fun Ran(){ return ran; }
fun script(e){
    calls++;
    if(calls == 31){ hoard = null; }
    made: [calls];
    ran++;
    e.SpeedX = 1.0 * made[0];
}
)";

CTestApp* g_app = nullptr;

int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace

TEST(EnemyScriptMemory, AHeapAFewBytesUnderTheLimitCostsTheScriptItsCallsNotTheGame)
{
    zvgame::ScriptApp(g_app, { { "hoard", kHoard } });
    std::filesystem::create_directories("graphics_org");
    zvtest::WriteFile("graphics_org/box.x", zvenemy::BoxModel());
    zvtest::WriteFile("enemies.txt", "1,box.x,MODEL,none.png\n");
    CEnemyStage stage(g_app);
    stage.MakeParts();
    ASSERT_EQ(stage.LoadEnemies("enemies.txt"), 0);
    zvenemy::UsePixelProjection(g_app->GetGraphic());
    VRKTPlacementRecord r = zvenemy::SpawnRecord(0, "hoard", 100.0f, 100.0f, 0.5f);
    stage.GetEnemyControl()->Spawn(&r);
    CVRKTEnemy* enemy = stage.GetEnemyControl()->GetEnemy(0);
    ASSERT_TRUE(enemy->IsActive());
    xtal::Runtime* runtime = g_app->GetScript()->GetRuntime();

    // The script keeps arrays in its module until not even the smallest fits.
    for (int n = 1 << 20; n >= 1;) {
        if (zvgame::CallModule(*g_app, "hoard", "Fill", { runtime->Int(n) }).IsNull()) {
            n /= 2;
        }
    }
    std::string log = zvtest::FreshDir() + "/script.log";
    MirqLogOpen(log.c_str(), 0);

    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            stage.GetEnemyControl()->Update();
        }
    };
    auto count = [&](const char* f) { return zvgame::CallModule(*g_app, "hoard", f).ToInt(); };
    // The record is lent every frame; what the script makes does not fit.
    frames(30);
    EXPECT_EQ(count("Calls"), 30);
    EXPECT_EQ(count("Ran"), 0);

    // The host's own values take its reserve: the record cannot be lent, the call is skipped.
    std::vector<xtal::Handle> held;
    for (size_t n = 4096; n >= 1;) {
        xtal::Handle s = runtime->String(std::string(n, 'x'));
        if (s.IsNull()) {
            n /= 2;
        } else {
            held.push_back(s);
        }
    }
    frames(30);
    EXPECT_EQ(count("Calls"), 30);

    // The host lets go; on its next call the script lets go of its data: the frames run.
    held.clear();
    frames(40);
    EXPECT_TRUE(enemy->IsActive());
    EXPECT_EQ(count("Calls"), 70);
    EXPECT_EQ(count("Ran"), 40);
    EXPECT_FLOAT_EQ(enemy->GetSpeed()->x, 70.0f);
    MirqLogOpen("", 0);

    // Each error once: the script's allocation at its line, and the wrap that failed.
    std::string text = zvtest::ReadFile(log, false);
    EXPECT_EQ(CountOf(text, "Err :"), 2) << text;
    EXPECT_EQ(CountOf(text, "Err :hoard.xtal(10): "), 1) << text;
}

// A replay repeats the game: the real application plays the stage of the sample game
// folder from scripted button words (with pauses, deaths and a continue) and records it,
// then plays the file back in scene 4 while the C runtime's rand runs on another seed.
// A digest of every running frame of the two runs must agree.
#include "MirqInf.h"
#include "MirqLog.h"
#include "RecordedGameScript.h"
#include "VRKT.h"
#include "VRKTEnemy.h"
#include "VRKTEnemyControl.h"
#include "VRKTEnemyShotControl.h"
#include "VRKTLaser.h"
#include "VRKTMyShip.h"
#include "VRKTSettings.h"
#include "VRKTStage.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// An application whose input is the test's button word.
class CFedApp : public CVRKT {
public:
    int ReadInput() override
    {
        m_previousButtons = m_buttons;
        m_buttons = feed;
        return 1;
    }
    uint32_t feed = 0;
};

uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

void Mix(uint64_t* hash, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        *hash = (*hash ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211ull;
    }
}

struct PlaceDigest {
    int32_t state;
    int32_t life;
    float position[3];
};

// What one running frame leaves behind; floats are compared by their bits.
struct FrameDigest {
    int32_t timer = 0;
    int64_t score = 0;
    int32_t lives = 0;
    float ship[3] = {};
    int32_t bullets = 0;      // in flight in the play field, as the bullets' update counted
    uint64_t bulletHash = 0;  // state and position of every bullet record
    int32_t items = 0;
    int64_t destroyed = 0;
    int32_t lasers = 0;       // homing lasers in flight: their launch angle comes from rand
    uint64_t draws = 0;       // generator outputs since the replay's seed
    uint32_t buttons = 0;     // as the objects read them, after the replay step
    int halted = 0;           // halted frames of the run before this one (not compared)
    std::vector<PlaceDigest> places;
};

FrameDigest Digest(CFedApp& app, CVRKTStage& stage)
{
    FrameDigest d;
    d.timer = stage.GetTimer();
    d.score = app.GetScore();
    d.bullets = app.GetEnemyBullets();
    d.items = app.GetItemsCollected();
    d.destroyed = app.GetDestroyedEnemies();
    d.draws = app.GetRandom()->GetDrawCount();
    d.buttons = app.GetButtons();
    if (CVRKTMyShip* ship = stage.GetMyShip()) {
        d.lives = ship->GetLives();
        const D3DXVECTOR3* p = ship->GetPosition();
        d.ship[0] = p->x;
        d.ship[1] = p->y;
        d.ship[2] = p->z;
        if (CVRKTLaser* lasers = ship->GetLasers()) {
            for (int i = 0; i < lasers->GetCount(); ++i) {
                d.lasers += lasers->IsActive(i) ? 1 : 0;
            }
        }
    }
    d.bulletHash = 14695981039346656037ull;
    if (CVRKTEnemyShotControl* shots = stage.GetEnemyShotControl()) {
        for (int i = 0; i < shots->GetCount(); ++i) {
            const VRKTEnemyShotRecord* s = shots->GetRecord(i);
            Mix(&d.bulletHash, static_cast<uint32_t>(s->state));
            if (s->state != VRKTEnemyShotFree) {
                for (float f : s->position) {
                    Mix(&d.bulletHash, FloatBits(f));
                }
            }
        }
    }
    if (CVRKTEnemyControl* enemies = stage.GetEnemyControl()) {
        for (int i = 0; i < enemies->GetCount(); ++i) {
            CVRKTEnemy* e = enemies->GetEnemy(i);
            const D3DXVECTOR3* p = e->GetPosition();
            d.places.push_back({ e->GetState(), e->GetLife(), { p->x, p->y, p->z } });
        }
    }
    return d;
}

void Differ(std::string* out, const char* what, const std::string& recorded, const std::string& played)
{
    if (recorded != played) {
        *out += std::string("\n  ") + what + ": recorded " + recorded + ", played back " + played;
    }
}

std::string Int(int64_t v)
{
    return std::to_string(v);
}

std::string Hex(uint64_t v)
{
    char text[24];
    std::snprintf(text, sizeof(text), "0x%" PRIx64, v);
    return text;
}

// A float with its bits, so that a difference in the last bit shows.
std::string Float(float f)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%.9g (%08" PRIx32 ")", f, FloatBits(f));
    return text;
}

std::string Vector(const float* v)
{
    return Float(v[0]) + " " + Float(v[1]) + " " + Float(v[2]);
}

// Every field in which two digests differ, one a line; empty when they agree.
std::string Differences(const FrameDigest& r, const FrameDigest& p)
{
    std::string out;
    Differ(&out, "stage Timer", Int(r.timer), Int(p.timer));
    Differ(&out, "buttons", Hex(r.buttons), Hex(p.buttons));
    Differ(&out, "generator draws", Int(static_cast<int64_t>(r.draws)), Int(static_cast<int64_t>(p.draws)));
    Differ(&out, "score", Int(r.score), Int(p.score));
    Differ(&out, "lives", Int(r.lives), Int(p.lives));
    Differ(&out, "ship position", Vector(r.ship), Vector(p.ship));
    Differ(&out, "live bullets", Int(r.bullets), Int(p.bullets));
    Differ(&out, "bullet records", Hex(r.bulletHash), Hex(p.bulletHash));
    Differ(&out, "items collected", Int(r.items), Int(p.items));
    Differ(&out, "enemies destroyed", Int(r.destroyed), Int(p.destroyed));
    Differ(&out, "lasers in flight", Int(r.lasers), Int(p.lasers));
    Differ(&out, "enemy places", Int(static_cast<int64_t>(r.places.size())), Int(static_cast<int64_t>(p.places.size())));
    for (size_t i = 0; i < r.places.size() && i < p.places.size(); ++i) {
        const PlaceDigest& a = r.places[i];
        const PlaceDigest& b = p.places[i];
        std::string place = "enemy place " + std::to_string(i);
        Differ(&out, (place + " state").c_str(), Int(a.state), Int(b.state));
        Differ(&out, (place + " life").c_str(), Int(a.life), Int(b.life));
        Differ(&out, (place + " position").c_str(), Vector(a.position), Vector(b.position));
    }
    return out;
}

// The game folder's data, pictures, sounds and settings in a fresh folder with an empty
// replay folder, made the current directory.
std::string CopyGameFolder()
{
    std::string dir = zvtest::FreshDir();
    for (const char* sub : { "data", "effect", "fx", "graphics_org", "bgm", "se" }) {
        std::filesystem::copy(std::string(ZV_GAME_FOLDER) + "/" + sub, dir + "/" + sub,
                              std::filesystem::copy_options::recursive);
    }
    std::filesystem::copy_file(std::string(ZV_GAME_FOLDER) + "/VRKT.ini", dir + "/VRKT.ini");
    std::filesystem::create_directories(dir + "/replay");
    std::filesystem::create_directories(dir + "/SShot");
    std::filesystem::current_path(dir);
    return dir;
}

// Made and released with the test: the one window and device of the process.
class CAppScope {
public:
    CAppScope()
    {
        VRKTInitLock();
        CMirqInf inf;
        inf.Load(".\\VRKT.ini");
        VRKTReadSettings(inf, app.GetSettings());
        // What a replay does not hold must be alike in both runs; these the test fixes.
        VRKTSettings& s = app.GetSettings();
        s.Debug = 0;
        s.NoDamage = 0;
        s.EnemyNoShot = 0;
        s.Shader = 0;
        app.SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        app.CreateMainWindow("VRKTReplayRepeats", "replay test", 800, 600, 101);
        ShowWindow(app.GetWindow(), SW_SHOWNORMAL);
        initialised = app.Init(false);
    }
    ~CAppScope()
    {
        app.Release();
        DestroyWindow(app.GetWindow());
        Pump();
        VRKTDeleteLock();
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
    }
    // One pass of the window loop.
    void Frame()
    {
        Pump();
        app.Update();
        app.Render();
    }
    CVRKTStage* Stage()
    {
        return app.IsLoading() ? nullptr : dynamic_cast<CVRKTStage*>(app.GetScene());
    }

    CFedApp app;
    bool initialised = false;
};

// Every running frame of one stage, as the frames pass.
class CDigests {
public:
    explicit CDigests(CVRKTStage* stage) : m_stage(stage), m_timer(stage ? stage->GetTimer() : 0) {}

    // Takes the digest when this frame ran (its update advanced the stage frame).
    void After(CAppScope& scope)
    {
        CVRKTStage* stage = scope.Stage();
        if (!stage || stage != m_stage) {
            return;
        }
        if (stage->GetTimer() == m_timer) {
            ++halted;
            pauseFrames += stage->GetPauseFlag() ? 1 : 0;
            continueFrames += stage->GetContinueFlag() ? 1 : 0;
            return;
        }
        m_timer = stage->GetTimer();
        frames.push_back(Digest(scope.app, *stage));
        frames.back().halted = halted;
    }

    std::vector<FrameDigest> frames;
    int halted = 0;
    int pauseFrames = 0;
    int continueFrames = 0;

private:
    CVRKTStage* m_stage;
    int32_t m_timer;
};

// Frames until the stage of the scene is up and loaded, at most a limit.
bool WaitForStage(CAppScope& scope, int32_t scene)
{
    for (int i = 0; i < 20000; ++i) {
        if (scope.app.GetCurrentSceneId() == scene && scope.Stage()) {
            return true;
        }
        scope.Frame();
        Sleep(scope.app.IsLoading() ? 1 : 0);
    }
    return false;
}

std::vector<std::string> ReplayFiles()
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("replay")) {
        names.push_back(e.path().string());
    }
    return names;
}

// The script errors of the log, one a line.
std::string ScriptErrors(const std::string& log)
{
    std::string text = zvtest::ReadFile(log, false);
    std::string out;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        if (line.rfind("Err :", 0) == 0 && line.find(".xtal(") != std::string::npos) {
            out += line + "\n";
        }
    }
    return out;
}

const int kMaxRecordedFrames = 12000;

} // namespace

TEST(ReplayRepeats, APlaybackRepeatsEveryRunningFrameOfTheRecordedGame)
{
    std::string dir = CopyGameFolder();
    std::string log = dir + "/VRKT.log";
    MirqLogOpen(log.c_str(), 0);
    CAppScope scope;
    ASSERT_TRUE(scope.initialised);
    CFedApp& app = scope.app;

    // Recording.
    std::srand(1);
    app.SetNextScene(VRKTSceneStageRecord);
    ASSERT_TRUE(WaitForStage(scope, VRKTSceneStageRecord)) << "the stage never finished loading";
    CDigests recorded(scope.Stage());
    zvreplay::CButtonScript script;
    while (static_cast<int>(recorded.frames.size()) < kMaxRecordedFrames) {
        CVRKTStage* stage = scope.Stage();
        ASSERT_TRUE(stage && app.GetCurrentSceneId() == VRKTSceneStageRecord)
            << "the recorded game left the stage after " << recorded.frames.size() << " running frames";
        if (!script.Next(*stage, &app.feed)) {
            break;
        }
        scope.Frame();
        recorded.After(scope);
    }
    ASSERT_TRUE(script.continued) << "the ship never lost its last life in " << recorded.frames.size()
                                  << " running frames: the stage must fire at the ship";
    EXPECT_TRUE(script.pausedWhileDown);
    EXPECT_GT(recorded.pauseFrames, 0);
    EXPECT_GT(recorded.continueFrames, 0);

    // The recording ends where the last life is lost; the frames after the continue are in
    // the file but a playback never reaches them.
    size_t lastLife = 0;
    while (lastLife < recorded.frames.size() && recorded.frames[lastLife].lives > 0) {
        ++lastLife;
    }
    ASSERT_LT(lastLife, recorded.frames.size());
    ASSERT_LT(lastLife + 1, recorded.frames.size()) << "no running frame followed the continue";

    // Playback, with the stage's file closed by the scene switch and rand on another seed.
    app.feed = 0;
    app.SetNextScene(VRKTSceneStageReplay);
    scope.Frame();
    std::vector<std::string> files = ReplayFiles();
    ASSERT_EQ(files.size(), 1u);
    // Halted frames are not in the file.
    EXPECT_EQ(std::filesystem::file_size(files[0]), 4 + 8 * recorded.frames.size());
    std::srand(7919);
    ASSERT_TRUE(WaitForStage(scope, VRKTSceneStageReplay)) << "the playback never finished loading";
    CDigests played(scope.Stage());
    for (size_t i = 0; i < 2 * recorded.frames.size() && app.GetCurrentSceneId() == VRKTSceneStageReplay; ++i) {
        scope.Frame();
        played.After(scope);
    }
    EXPECT_EQ(played.halted, 0);

    size_t common = std::min(played.frames.size(), lastLife + 1);
    for (size_t i = 0; i < common; ++i) {
        std::string d = Differences(recorded.frames[i], played.frames[i]);
        if (!d.empty()) {
            FAIL() << "running frame " << i << " (stage Timer " << recorded.frames[i].timer
                   << ") is the first that differs; " << recorded.frames[i].halted
                   << " halted frames of the recording came before it, and its seed was "
                   << app.GetRandom()->GetSeed() << d;
        }
    }
    // The ship ended the playback in the frame in which the recording lost its last life.
    EXPECT_EQ(played.frames.size(), lastLife + 1) << "the recording lost its last life in running frame "
                                                  << lastLife;
    EXPECT_EQ(app.GetCurrentSceneId(), VRKTSceneTitle);
    MirqLogClose();
    EXPECT_EQ(ScriptErrors(log), "");
    // What the compared frames went through, so that the test cannot pass on an idle game.
    const FrameDigest& last = recorded.frames[lastLife];
    int lasers = 0;
    for (size_t i = 0; i <= lastLife; ++i) {
        lasers = std::max(lasers, recorded.frames[i].lasers);
    }
    EXPECT_GT(lasers, 0) << "no homing laser flew, so the other rand seed was not put to the test";
    EXPECT_GT(last.destroyed, 0);
    EXPECT_GT(last.draws, 0u);
    std::printf("recorded %zu running frames and %d halted ones; compared %zu, up to the last life lost: "
                "%" PRIu64 " draws, %lld enemies destroyed, %d items, score %lld\n",
                recorded.frames.size(), recorded.halted, common, last.draws, static_cast<long long>(last.destroyed),
                last.items, static_cast<long long>(last.score));
}

/*
 * Tests the particle engine's spawning, per-frame update, random draws, alpha, picture cells and
 * draw planning. The Effects helper writes each test's emitter lines to fresh files, loads them
 * through CMirqEffectData, seeds its CMirqRandom to 1 and runs MirqParticleSpawn and
 * MirqParticleUpdate over a vector pool it owns. Most tests build an emitter from Base() with
 * overrides applied by With(), spawn it, update some frames and read particle fields straight from
 * the pool. Later tests call MirqParticleAlpha, MirqParticleCellRect and MirqParticlePlan on
 * particles built by Particle(), with no file or pool involved. An Effects object must be
 * constructed, which loads the data, before Spawn, and Spawn comes before Update.
 */
#include "FxTestFiles.h"
#include "MirqEffectData.h"
#include "MirqRandom.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace {

// Emitter line fields, numbered as in the file.
enum Field {
    // The values are the keys of an Emitter map, which zvfx::EmitterLine turns into a line.
    // Numbers 26 to 29 have no name here, so these tests never set those fields.
    kKind = 1, kSlot = 2, kAcross = 3, kDown = 4, kDelayMin = 5, kDelayMax = 6, kLifeMin = 7,
    kLifeMax = 8, kDirMin = 9, kDirMax = 10, kDistMin = 11, kDistMax = 12, kTravel = 13,
    kHBirthMin = 14, kHBirthMax = 15, kHDeathMin = 16, kHDeathMax = 17, kScaleEase = 18,
    kRotMin = 19, kRotMax = 20, kSpinMin = 21, kSpinMax = 22, kBlend = 23, kAlphaMode = 24,
    kChild = 25, kColour = 30, kInnerEase = 31, kInnerBirthMin = 32, kInnerBirthMax = 33,
    kInnerDeathMin = 34, kInnerDeathMax = 35, kFade = 36, kChildAge = 37, kChildMode = 38,
    kTurnMin = 39, kTurnMax = 40, kVBirthMin = 41, kVBirthMax = 42, kVDeathMin = 43,
    kVDeathMax = 44, kAlign = 45,
};

using Emitter = std::map<int, std::string>;

// A picture that flies 100 pixels to the right in 10 frames.
Emitter Base()
{
    // Every minimum equals its maximum, so a spawn draws fixed values: life 10 and distance 100.
    // Direction is left unset, and the test at 107 shows the flight goes along +x.
    return { { kKind, "1" }, { kAcross, "1" }, { kDown, "1" }, { kLifeMin, "10" }, { kLifeMax, "10" },
             { kDistMin, "100" }, { kDistMax, "100" } };
}

// The emitter is taken by value, so the Base() it came from is never changed; each entry of
// changes replaces the value under the same key or adds it.
Emitter With(Emitter e, const Emitter& changes)
{
    for (const auto& c : changes) {
        e[c.first] = c.second;
    }
    return e;
}

// Effect definitions written for the test, and a pool to run them in.
class Effects {
public:
    // Each inner vector becomes one file of emitter lines, and an effect's index is its position
    // in the outer vector. list.txt names the files one per line in that order. Seed 1 makes every
    // run draw the same values.
    Effects(const std::vector<std::vector<Emitter>>& effects, int poolSize) : pool(poolSize)
    {
        // A new directory for each Effects object keeps files from an earlier case out of this
        // case's list.
        std::string dir = zvtest::FreshDir();
        std::string list;
        for (size_t e = 0; e < effects.size(); ++e) {
            std::string text;
            for (const Emitter& em : effects[e]) {
                text += zvfx::EmitterLine(em);
            }
            std::string path = dir + "/e" + std::to_string(e) + ".txt";
            zvtest::WriteFile(path, text, false);
            list += path + "\n";
        }
        zvtest::WriteFile(dir + "/list.txt", list, false);
        // Loading takes the list file, not the effect files themselves.
        data.Load((dir + "/list.txt").c_str());
        random.SetSeed(1);
    }

    // Returns what MirqParticleSpawn returns: -1 for an effect index that was not loaded, and 0
    // otherwise, even when the pool is full (see 382). The tests at 304 check how offset changes
    // the starting rotation.
    int Spawn(int effect, float x = 0.0f, float y = 0.0f, int owner = -1, float offset = 0.0f)
    {
        return MirqParticleSpawn(&data, &random, pool.data(), static_cast<int32_t>(pool.size()), effect, x, y,
                                 owner, offset);
    }
    // Each call advances every particle by one frame. The tests show age rising by one per call
    // once any delay has passed.
    void Update(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            MirqParticleUpdate(&data, &random, pool.data(), static_cast<int32_t>(pool.size()));
        }
    }
    // A slot with kind 0 or below counts as free. A negative kind counts all live particles, and
    // any other value counts only that kind.
    int Count(int kind = -1) const
    {
        int n = 0;
        for (const MirqParticle& p : pool) {
            if (p.kind > 0 && (kind < 0 || p.kind == kind)) {
                ++n;
            }
        }
        return n;
    }

    // The members are public so tests can read and change pool entries directly and reseed random.
    CMirqEffectData data;
    CMirqRandom random;
    std::vector<MirqParticle> pool;
};

// The room of the game's sprite: a pool of 800, four quads and one line vertex a particle.
const MirqParticleRoom kGameRoom = { 800, 800 * 4 * 4 };

// All other fields are zero. One cell across and one down give the cell and shape functions a
// valid grid unless a test sets other counts.
MirqParticle Particle(int kind, int life, int age)
{
    MirqParticle p = {};
    p.kind = kind;
    p.life = life;
    p.age = age;
    p.cellsAcross = 1;
    p.cellsDown = 1;
    return p;
}

} // namespace

// Effect 0 has one emitter and effect 1 has two, so two effects load, and indexes 2 and -1 are
// rejected without taking any slot.
TEST(MirqParticles, SpawnNeedsALoadedEffect)
{
    Effects fx({ { Base() }, { Base(), Base() } }, 8);
    ASSERT_EQ(fx.data.GetEffectCount(), 2);
    EXPECT_EQ(fx.Spawn(2), -1);
    EXPECT_EQ(fx.Spawn(-1), -1);
    EXPECT_EQ(fx.Count(), 0);
    // One particle is started for each emitter of effect 1, so two are started. With the origin at
    // (5, 6), the target is the origin plus distance 100 along +x, which is (105, 6).
    EXPECT_EQ(fx.Spawn(1, 5.0f, 6.0f, 3), 0);
    ASSERT_EQ(fx.Count(), 2);
    EXPECT_EQ(fx.pool[0].owner, 3);
    EXPECT_FLOAT_EQ(fx.pool[1].originX, 5.0f);
    EXPECT_FLOAT_EQ(fx.pool[1].targetX, 105.0f);
    EXPECT_FLOAT_EQ(fx.pool[1].targetY, 6.0f);

    CMirqEffectData empty;
    CMirqRandom random;
    MirqParticle one = {};
    // A default-constructed CMirqEffectData holds no effects, so even effect 0 is rejected.
    EXPECT_EQ(MirqParticleSpawn(&empty, &random, &one, 1, 0, 0, 0, -1, 0), -1);
}

// Position after three frames of a ten-frame flight of 100 pixels to the right.
TEST(MirqParticles, TravelByKindAndEasing)
{
    struct Case {
        int kind;
        int easing;
        float x;
    };
    // The fraction of life is 3/10 = 0.3. Kinds 1, 4 and 5 fly from the origin (30), while kinds
    // 2, 3, 6, 7 and 9 run the other way (100 - 30 = 70). Easing 1 gives 100*(1-0.7^2) = 51,
    // easing 2 gives 100*0.3^2 = 9, easing 4 gives 100*0.3^3 = 2.7, easing 5 gives 100*(1-0.7^3) =
    // 65.7, and easing 3 flips the direction. Easing 8 behaves like easing 0.
    const Case cases[] = {
        { 1, 0, 30.0f }, { 2, 0, 70.0f }, { 1, 3, 70.0f }, { 2, 3, 30.0f },
        { 1, 1, 51.0f }, { 1, 2, 9.0f }, { 1, 4, 2.7f }, { 1, 5, 65.7f },
        { 2, 1, 49.0f }, { 4, 0, 30.0f }, { 5, 0, 30.0f }, { 3, 0, 70.0f },
        { 6, 0, 70.0f }, { 7, 0, 70.0f }, { 9, 0, 70.0f }, { 1, 8, 30.0f },
    };
    for (const Case& c : cases) {
        // kDown is 6 in every case, so the kinds that read it as a side count (see 612) get a
        // usable one.
        Effects fx({ { With(Base(), { { kKind, std::to_string(c.kind) }, { kTravel, std::to_string(c.easing) },
                                      { kDown, "6" } }) } },
                   4);
        fx.Spawn(0);
        fx.Update(3);
        ASSERT_EQ(fx.Count(), 1);
        EXPECT_EQ(fx.pool[0].age, 3);
        EXPECT_NEAR(fx.pool[0].x, c.x, 1e-3) << "kind " << c.kind << " easing " << c.easing;
        EXPECT_NEAR(fx.pool[0].y, 0.0f, 1e-3);
    }
}

TEST(MirqParticles, DelayAndLife)
{
    struct Case {
        int delay;
        int waitingUpdates;
    };
    // Delays 0 and 1 need no waiting update, and delay 3 needs two. Negative delays, down to
    // INT32_MIN, act like 0. After the wait, the particle ages once per update.
    for (const Case& c : { Case{ 0, 0 }, Case{ 1, 0 }, Case{ 3, 2 }, Case{ -5, 0 }, Case{ INT32_MIN, 0 } }) {
        std::string d = std::to_string(c.delay);
        Effects fx({ { With(Base(), { { kDelayMin, d }, { kDelayMax, d } }) } }, 2);
        fx.Spawn(0);
        for (int i = 0; i < c.waitingUpdates; ++i) {
            fx.Update();
            EXPECT_EQ(fx.pool[0].age, 0) << "delay " << c.delay;
        }
        // Nine updates bring it to age 9. The tenth reaches life 10 and frees the slot.
        for (int age = 1; age <= 9; ++age) {
            fx.Update();
            ASSERT_EQ(fx.Count(), 1) << "delay " << c.delay << " age " << age;
            EXPECT_EQ(fx.pool[0].age, age);
        }
        fx.Update();
        EXPECT_EQ(fx.Count(), 0) << "delay " << c.delay;
    }
}

// Draws between the extremes of the file's integers: each falls in its range and none
// overflows working it out.
TEST(MirqParticles, DelayAndLifeDrawnOverTheWidestRanges)
{
    struct Case {
        int32_t smallest;
        int32_t largest;
    };
    // In the reversed case {INT32_MAX, INT32_MIN}, low and the upper bound are both INT32_MIN, so
    // the assertions require the draw to give exactly the max field.
    const Case cases[] = {
        { 0, INT32_MAX }, { -1, INT32_MAX }, { INT32_MIN, INT32_MAX }, { INT32_MIN, 0 },
        { INT32_MIN, -1 }, { 1, INT32_MAX }, { INT32_MAX, INT32_MIN }, { INT32_MAX - 1, INT32_MAX },
    };
    for (const Case& c : cases) {
        std::string smallest = std::to_string(c.smallest);
        std::string largest = std::to_string(c.largest);
        Effects fx({ { With(Base(), { { kDelayMin, smallest }, { kDelayMax, largest }, { kLifeMin, smallest },
                                      { kLifeMax, largest } }) } },
                   1);
        // Clearing the one-slot pool before each spawn lets slot 0 take a new draw twenty times.
        for (int draw = 0; draw < 20; ++draw) {
            MirqParticleClearAll(fx.pool.data(), 1);
            fx.Spawn(0);
            const MirqParticle& p = fx.pool[0];
            int32_t low = c.smallest < c.largest ? c.smallest : c.largest;
            EXPECT_GE(p.delay, low) << smallest << " " << largest;
            EXPECT_LE(p.delay, c.largest) << smallest << " " << largest;
            EXPECT_GE(p.life, low) << smallest << " " << largest;
            EXPECT_LE(p.life, c.largest) << smallest << " " << largest;
        }
    }
}

// With turn 10, the target swings about the origin (50, 50) at radius 100 by 10 degrees each
// frame. The position is k/10 of the way to the current target. At k = 1 the target is about
// (148.48, 67.36) and the position is about (59.85, 51.74).
TEST(MirqParticles, TurnSpiralsOutAroundTheOrigin)
{
    Effects fx({ { With(Base(), { { kTurnMin, "10" }, { kTurnMax, "10" } }) } }, 2);
    fx.Spawn(0, 50.0f, 50.0f);
    for (int k = 1; k <= 5; ++k) {
        fx.Update();
        const MirqParticle& p = fx.pool[0];
        // The float value of pi is used so the expected points match the engine's float
        // arithmetic.
        double a = 10.0 * k / 180.0 * 3.1415927;
        EXPECT_NEAR(p.targetX, 50.0 + 100.0 * std::cos(a), 1e-3);
        EXPECT_NEAR(p.targetY, 50.0 + 100.0 * std::sin(a), 1e-3);
        EXPECT_NEAR(p.x, 50.0 + 100.0 * std::cos(a) * k / 10.0, 1e-3);
        EXPECT_NEAR(p.y, 50.0 + 100.0 * std::sin(a) * k / 10.0, 1e-3);
    }
}

// Scales at age 3 of 10: horizontal from 1 to 11, vertical from 2 to 22.
TEST(MirqParticles, ScaleEasing)
{
    struct Case {
        int scaleEasing;
        int travelEasing;
        float h;
        float v;
    };
    // Easing 0 keeps the birth scale. Easing 1 uses the age fraction whatever the travel easing
    // is: 1 + 10*0.3 = 4. Easings 2 to 5 reshape the travel fraction: 2 gives 1 + 10*0.51 = 6.1
    // and 3 gives 1 + 10*0.09 = 1.9, while with travel 2 the fraction is already 0.09, so easing 3
    // gives 1 + 10*0.0081 = 1.081. Easing 6 follows the travel fraction as it is, 0.7 under travel
    // 3.
    const Case cases[] = {
        { 0, 0, 1.0f, 1.0f }, { 0, 2, 1.0f, 1.0f },
        { 1, 0, 4.0f, 8.0f }, { 1, 2, 4.0f, 8.0f }, { 1, 4, 4.0f, 8.0f },
        { 2, 0, 6.1f, 12.2f }, { 3, 0, 1.9f, 3.8f }, { 4, 0, 7.57f, 15.14f }, { 5, 0, 1.27f, 2.54f },
        { 3, 2, 1.081f, 2.162f }, { 6, 3, 8.0f, 16.0f },
    };
    for (const Case& c : cases) {
        Effects fx({ { With(Base(), { { kScaleEase, std::to_string(c.scaleEasing) },
                                      { kTravel, std::to_string(c.travelEasing) },
                                      { kHBirthMin, "1" }, { kHBirthMax, "1" }, { kHDeathMin, "11" },
                                      { kHDeathMax, "11" }, { kVBirthMin, "2" }, { kVBirthMax, "2" },
                                      { kVDeathMin, "22" }, { kVDeathMax, "22" } }) } },
                   2);
        fx.Spawn(0);
        EXPECT_FLOAT_EQ(fx.pool[0].hScale, 0.0f);  // waiting and unmoved particles do not show
        fx.Update(3);
        EXPECT_NEAR(fx.pool[0].hScale, c.h, 1e-4) << c.scaleEasing << "/" << c.travelEasing;
        EXPECT_NEAR(fx.pool[0].vScale, c.v, 1e-4) << c.scaleEasing << "/" << c.travelEasing;
    }
}

TEST(MirqParticles, RingInnerRatio)
{
    struct Case {
        int kind;
        int easing;
        float ratio;
    };
    // The ratio runs from 0.2 to 0.8, so the linear case gives 0.2 + 0.6*0.3 = 0.38, easing 2
    // gives 0.2 + 0.6*0.51 = 0.506 and easing 3 gives 0.2 + 0.6*0.09 = 0.254. Kind 7 leaves
    // innerRatio at 0.
    const Case cases[] = { { 5, 0, 0.38f }, { 5, 1, 0.38f }, { 5, 2, 0.506f }, { 5, 3, 0.254f }, { 7, 2, 0.0f } };
    for (const Case& c : cases) {
        Effects fx({ { With(Base(), { { kKind, std::to_string(c.kind) }, { kInnerEase, std::to_string(c.easing) },
                                      { kInnerBirthMin, "0.2" }, { kInnerBirthMax, "0.2" },
                                      { kInnerDeathMin, "0.8" }, { kInnerDeathMax, "0.8" } }) } },
                   2);
        fx.Spawn(0);
        fx.Update(3);
        EXPECT_NEAR(fx.pool[0].innerRatio, c.ratio, 1e-5) << c.kind << "/" << c.easing;
    }
}

// Ease products of long lives: 2000^3, (200^3)^2 and (200^3)^3, the last beyond 64 bits.
TEST(MirqParticles, LongLivesEaseWithoutOverflow)
{
    struct Case {
        int travel;
        int scaleEasing;
        float scale;  // at age 100 of 200, from 0 to 512; travel 4 is 1/8 of the way, travel 5 is 7/8
    };
    const Case cases[] = {
        { 4, 3, 8.0f },    // (1/8)^2
        { 4, 4, 169.0f },  // 1 - (7/8)^3
        { 4, 5, 1.0f },    // (1/8)^3
        { 5, 4, 511.0f },  // 1 - (1/8)^3
        { 5, 5, 343.0f },  // (7/8)^3
    };
    for (const Case& c : cases) {
        Effects fx({ { With(Base(), { { kTravel, std::to_string(c.travel) },
                                      { kScaleEase, std::to_string(c.scaleEasing) }, { kLifeMin, "200" },
                                      { kLifeMax, "200" }, { kHBirthMin, "0" }, { kHBirthMax, "0" },
                                      { kHDeathMin, "512" }, { kHDeathMax, "512" } }) } },
                   1);
        fx.Spawn(0);
        fx.Update(100);
        EXPECT_NEAR(fx.pool[0].hScale, c.scale, 1e-3) << c.travel << "/" << c.scaleEasing;
    }
    // At age 1000 of 2000, travel 4 puts the picture (1/2)^3 = 1/8 of the way, which is 12.5 of
    // 100 pixels.
    Effects fx({ { With(Base(), { { kTravel, "4" }, { kLifeMin, "2000" }, { kLifeMax, "2000" } }) } }, 1);
    fx.Spawn(0);
    fx.Update(1000);
    EXPECT_NEAR(fx.pool[0].x, 12.5f, 1e-3);
}

TEST(MirqParticles, AlignAndRotationOffset)
{
    // Effect 0 is aligned, so its rotation starts at its direction of 30, ignoring both its
    // rotation range of 70 and the offset of 45, and its rotation speed takes the turn of 5.
    // Effect 1 starts at 10 + 45 = 55 and spins 2 a frame. For effect 2 the test checks only that
    // its rotation stays within its 10 to 20 range.
    Effects fx({ { With(Base(), { { kDirMin, "30" }, { kDirMax, "30" }, { kTurnMin, "5" }, { kTurnMax, "5" },
                                  { kRotMin, "70" }, { kRotMax, "70" }, { kAlign, "T" } }) },
                 { With(Base(), { { kRotMin, "10" }, { kRotMax, "10" }, { kSpinMin, "2" }, { kSpinMax, "2" } }) },
                 { With(Base(), { { kRotMin, "10" }, { kRotMax, "20" } }) } },
               4);
    fx.Spawn(0, 0, 0, -1, 45.0f);
    fx.Spawn(1, 0, 0, -1, 45.0f);
    fx.Spawn(2, 0, 0, -1, 45.0f);
    EXPECT_FLOAT_EQ(fx.pool[0].rotation, 30.0f);
    EXPECT_FLOAT_EQ(fx.pool[0].rotationSpeed, 5.0f);
    EXPECT_FLOAT_EQ(fx.pool[1].rotation, 55.0f);
    EXPECT_GE(fx.pool[2].rotation, 10.0f);
    EXPECT_LE(fx.pool[2].rotation, 20.0f);
    // After two frames the aligned direction has turned 30 + 2*5 = 40 and the rotation still
    // equals it, while effect 1 has reached 55 + 2*2 = 59.
    fx.Update(2);
    EXPECT_FLOAT_EQ(fx.pool[0].rotation, fx.pool[0].direction);
    EXPECT_FLOAT_EQ(fx.pool[0].direction, 40.0f);
    EXPECT_FLOAT_EQ(fx.pool[1].rotation, 59.0f);
}

// Children of a ten-frame parent: effect 1 is a long-lived outline.
TEST(MirqParticles, ChildEffects)
{
    struct Case {
        int mode;
        int age;
        int children;
    };
    // The pairs are child mode, child age and the number of children alive after ten frames. Mode
    // 1 at age 0 gives nine children, and mode 0 at age 0 gives none.
    const Case cases[] = { { 2, 0, 1 }, { 1, 0, 9 }, { 0, 5, 1 }, { 2, 5, 2 }, { 0, 0, 0 }, { 3, 9, 1 } };
    Emitter child = With(Base(), { { kKind, "6" }, { kLifeMin, "1000" }, { kLifeMax, "1000" } });
    for (const Case& c : cases) {
        // kChild "2" selects effect 1, the only kind-6 effect. The children live 1000 frames, so
        // each one started is still counted, while the parent, of kind 1, is gone after ten
        // frames.
        Effects fx({ { With(Base(), { { kChild, "2" }, { kChildMode, std::to_string(c.mode) },
                                      { kChildAge, std::to_string(c.age) } }) },
                     { child } },
                   32);
        fx.Spawn(0, 0, 0, 4);
        fx.Update(10);
        EXPECT_EQ(fx.Count(1), 0);
        EXPECT_EQ(fx.Count(6), c.children) << "mode " << c.mode << " age " << c.age;
    }

    // A child started in a later slot is moved in the same pass; it starts where the parent is.
    Effects fx({ { With(Base(), { { kChild, "2" }, { kChildAge, "5" } }) }, { child } }, 4);
    fx.Spawn(0, 0, 0, 4);
    fx.Update(5);
    // The child was started at the parent's age 5 and moved in that same update, so it is already
    // at age 1. Its origin, 50, is where the parent was halfway along its 100 pixels, and it does
    // not take on owner 4.
    ASSERT_EQ(fx.pool[1].kind, 6);
    EXPECT_EQ(fx.pool[1].age, 1);
    EXPECT_FLOAT_EQ(fx.pool[1].originX, 50.0f);
    EXPECT_EQ(fx.pool[1].owner, -1);
}

// Kind 3 runs from target back toward origin, so after k frames x is origin + 100 - 10k. The
// position is worked from whatever origin the slot holds when Update runs.
TEST(MirqParticles, KindThreeFollowsItsOwner)
{
    Effects fx({ { With(Base(), { { kKind, "3" } }) } }, 2);
    fx.Spawn(0, 100.0f, 100.0f, 7);
    MirqParticle& p = fx.pool[0];
    EXPECT_EQ(p.owner, 7);
    for (int k = 1; k <= 4; ++k) {
        // The stage moves the origin to the owner's screen position every frame.
        p.originX = 100.0f + 10.0f * k;
        p.originY = 100.0f - 5.0f * k;
        fx.Update();
        float ox = p.originX;
        float oy = p.originY;
        EXPECT_NEAR(p.x, ox + 100.0f - 100.0f * k / 10.0f, 1e-3);
        EXPECT_NEAR(p.y, oy, 1e-3);
    }
}

TEST(MirqParticles, FullPoolAndBadKinds)
{
    // Effect 0 has three emitters but the pool holds two, so only two start and Spawn still
    // returns 0. Effect 1 has a kind that is not a number, a kind 0 and a kind 2.
    Effects fx({ { Base(), Base(), Base() }, { With(Base(), { { kKind, "x" } }), With(Base(), { { kKind, "0" } }),
                                               With(Base(), { { kKind, "2" } }) } },
               2);
    EXPECT_EQ(fx.Spawn(0), 0);
    EXPECT_EQ(fx.Count(), 2);
    MirqParticle before = fx.pool[1];
    // On a full pool a second spawn changes nothing: slot 1 keeps its old origin.
    EXPECT_EQ(fx.Spawn(0, 9.0f, 9.0f), 0);
    EXPECT_EQ(fx.Count(), 2);
    EXPECT_EQ(fx.pool[1].originX, before.originX);

    MirqParticleClearAll(fx.pool.data(), 2);
    EXPECT_EQ(fx.Count(), 0);
    // Kinds 0 and below start nothing and take no slot.
    fx.Spawn(1);
    EXPECT_EQ(fx.pool[0].kind, 2);
    EXPECT_EQ(fx.pool[1].kind, 0);
}

TEST(MirqParticles, ClearAllStartsNoChildren)
{
    // Both parents have child mode 2, which at 129 started a child. Clearing them stops every
    // later child start, so twenty more frames leave the pool empty.
    Effects fx({ { With(Base(), { { kChild, "2" }, { kChildMode, "2" } }) }, { Base() } }, 8);
    fx.Spawn(0);
    fx.Spawn(0);
    fx.Update(3);
    MirqParticleClearAll(fx.pool.data(), 8);
    EXPECT_EQ(fx.Count(), 0);
    fx.Update(20);
    EXPECT_EQ(fx.Count(), 0);
}

// The draws of one emitter, in their fixed order, for a replay to repeat them.
TEST(MirqParticles, RandomDrawsInOrder)
{
    // Every field has a real range here, so each one consumes a draw. The reference below repeats
    // those draws in the engine's order.
    Emitter ranged = { { kKind, "5" }, { kAcross, "1" }, { kDown, "8" }, { kDelayMin, "1" }, { kDelayMax, "4" },
                       { kLifeMin, "20" }, { kLifeMax, "40" }, { kDirMin, "0" }, { kDirMax, "360" },
                       { kTurnMin, "-3" }, { kTurnMax, "3" }, { kDistMin, "10" }, { kDistMax, "50" },
                       { kHBirthMin, "1" }, { kHBirthMax, "2" }, { kHDeathMin, "3" }, { kHDeathMax, "4" },
                       { kVBirthMin, "5" }, { kVBirthMax, "6" }, { kVDeathMin, "7" }, { kVDeathMax, "8" },
                       { kInnerBirthMin, "0.1" }, { kInnerBirthMax, "0.2" }, { kInnerDeathMin, "0.5" },
                       { kInnerDeathMax, "0.9" }, { kRotMin, "0" }, { kRotMax, "90" }, { kSpinMin, "-1" },
                       { kSpinMax, "1" } };
    Emitter aligned = With(Base(), { { kDirMin, "10" }, { kDirMax, "20" }, { kAlign, "T" }, { kRotMin, "0" },
                                     { kRotMax, "90" }, { kSpinMin, "-1" }, { kSpinMax, "1" } });
    Effects fx({ { ranged, aligned } }, 4);

    const uint32_t seed = 20240601u;
    CMirqRandom ref;
    ref.SetSeed(seed);
    // Integer fields draw from a count of max - min + 1 (4 for 1 to 4, 21 for 20 to 40). Float
    // fields draw from a width of max - min.
    int delay = 1 + ref.RandomInt(4);
    int life = 20 + ref.RandomInt(21);
    float direction = ref.RandomFloat(360.0f);
    float turn = -3.0f + ref.RandomFloat(6.0f);
    float distance = 10.0f + ref.RandomFloat(40.0f);
    float scales[4];
    for (int i = 0; i < 4; ++i) {
        // The four scale minimums are 1, 3, 5 and 7, each with width 1, in the order horizontal
        // birth, horizontal death, vertical birth, vertical death.
        scales[i] = (1.0f + 2 * i) + ref.RandomFloat(1.0f);
    }
    float innerBirth = 0.1f + ref.RandomFloat(0.2f - 0.1f);
    float innerDeath = 0.5f + ref.RandomFloat(0.9f - 0.5f);
    float rotation = ref.RandomFloat(90.0f);
    float spin = -1.0f + ref.RandomFloat(2.0f);
    // The aligned picture draws only its direction.
    float alignedDirection = 10.0f + ref.RandomFloat(10.0f);
    // The next raw value after the reference draws. Matching it at 459 shows the spawn took no
    // extra draws, including none for the aligned emitter's fixed life and unset delay.
    uint32_t next = ref.NextUInt();

    fx.random.SetSeed(seed);
    fx.Spawn(0);
    const MirqParticle& p = fx.pool[0];
    EXPECT_EQ(p.delay, delay);
    EXPECT_EQ(p.life, life);
    EXPECT_EQ(p.direction, direction);
    EXPECT_EQ(p.turn, turn);
    EXPECT_EQ(p.distance, distance);
    EXPECT_EQ(p.hBirthScale, scales[0]);
    EXPECT_EQ(p.hDeathScale, scales[1]);
    EXPECT_EQ(p.vBirthScale, scales[2]);
    EXPECT_EQ(p.vDeathScale, scales[3]);
    EXPECT_EQ(p.innerBirthRatio, innerBirth);
    EXPECT_EQ(p.innerDeathRatio, innerDeath);
    EXPECT_EQ(p.rotation, rotation);
    EXPECT_EQ(p.rotationSpeed, spin);
    EXPECT_EQ(fx.pool[1].direction, alignedDirection);
    EXPECT_EQ(fx.pool[1].rotation, alignedDirection);
    EXPECT_EQ(fx.random.NextUInt(), next);
    // Pinned for this seed (MT19937 initialised by a one-word key).
    EXPECT_EQ(delay, 4);
    EXPECT_EQ(life, 25);
}

// Alpha by kind, alpha mode and fade-out.
TEST(MirqParticles, Alpha)
{
    struct Case {
        int kind;
        int alphaMode;
        int fade;
        int travel;
        int life;
        int age;
        int alpha;
    };
    // Fields are kind, mode, fade frames, travel, life, age and the expected alpha, which is
    // truncated. With fade 10 at age 25 of 30, 5*255/10 = 127. With no fade, kind 1 fades over the
    // second half, so age 11 of 20 gives 9*255/10 = 229. Under travel 2 it fades over the last
    // quarter: 4*255/5 = 204. Mode 3 fades across the whole life: 15*255/20 = 191. Kind 2 fades in
    // instead: 4*255/10 = 102.
    const Case cases[] = {
        { 1, 0, 10, 0, 30, 19, 255 }, { 1, 0, 10, 0, 30, 20, 255 }, { 1, 0, 10, 0, 30, 25, 127 },
        { 4, 0, 10, 0, 30, 29, 25 },
        { 1, 0, 0, 0, 20, 10, 255 }, { 1, 0, 0, 0, 20, 11, 229 }, { 1, 0, 0, 0, 20, 15, 127 },
        { 1, 0, 0, 2, 20, 15, 255 }, { 1, 0, 0, 2, 20, 16, 204 },
        { 1, 3, 0, 0, 20, 5, 191 }, { 1, 1, 0, 0, 20, 19, 255 },
        { 2, 0, 0, 0, 20, 4, 102 }, { 2, 0, 0, 0, 20, 10, 255 }, { 2, 3, 0, 0, 20, 5, 63 },
        // Kind 2 fading in over a quarter of its life stays at 255 past that quarter.
        { 2, 0, 0, 2, 20, 4, 204 }, { 2, 0, 0, 2, 20, 6, 255 }, { 2, 0, 0, 2, 20, 14, 255 },
        { 2, 2, 0, 0, 20, 1, 255 }, { 3, 0, 0, 0, 20, 1, 255 }, { 5, 3, 0, 0, 20, 1, 255 },
        // Lives too short for a half (and waiting particles of life 0) still give an alpha.
        { 2, 0, 0, 0, 1, 0, 255 }, { 2, 0, 0, 2, 3, 1, 255 }, { 2, 0, 0, 0, 0, 0, 255 },
        { 1, 3, 0, 0, 0, 0, 255 }, { 2, 3, 0, 0, -4, 0, 0 },
    };
    for (const Case& c : cases) {
        // Alpha depends only on the particle passed in, so no pool or data is needed.
        MirqParticle p = Particle(c.kind, c.life, c.age);
        p.alphaMode = c.alphaMode;
        p.fadeOutFrames = c.fade;
        p.travelEasing = c.travel;
        EXPECT_EQ(MirqParticleAlpha(p), c.alpha)
            << "kind " << c.kind << " mode " << c.alphaMode << " life " << c.life << " age " << c.age;
    }
}

TEST(MirqParticles, PictureCell)
{
    struct Case {
        int across;
        int down;
        int life;
        int age;
        float rect[4];
    };
    // The cell index is age*cells/life in row-major order. For 4 by 2 over 16 frames, age 5 gives
    // 5*8/16 = 2, which is column 2 of row 0, so u runs from 0.5 to 0.75 and v from 0 to 0.5. Age
    // 12 gives 6, which is column 2 of row 1.
    const Case cases[] = {
        { 4, 2, 16, 5, { 0.5f, 0.0f, 0.75f, 0.5f } },
        { 4, 2, 16, 12, { 0.5f, 0.5f, 0.75f, 1.0f } },
        { 4, 2, 16, 0, { 0.0f, 0.0f, 0.25f, 0.5f } },
        { 1, 1, 10, 9, { 0.0f, 0.0f, 1.0f, 1.0f } },
        { 0, 1, 10, 3, { 0.0f, 0.0f, 1.0f, 1.0f } },  // no cells across counts as one
        { 2, 2, 0, 0, { 0.0f, 0.0f, 0.5f, 0.5f } },   // a waiting particle of life 0
        // Counts from the file at the int's largest: age x cells is past 64 bits.
        { INT32_MAX, INT32_MAX, 16, 3, { 0.8125f, 0.1875f, 0.8125f, 0.1875f } },
        { INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX - 1, { -1.0f, 1.0f, -1.0f, 1.0f } },
    };
    for (const Case& c : cases) {
        MirqParticle p = Particle(1, c.life, c.age);
        p.cellsAcross = c.across;
        p.cellsDown = c.down;
        float rect[4];
        MirqParticleCellRect(p, rect);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(rect[i], c.rect[i]) << c.across << "x" << c.down << " age " << c.age << " [" << i << "]";
        }
    }
}

TEST(MirqParticles, DrawPresetsAndShapes)
{
    struct Case {
        int kind;
        int blend;
        int across;
        int down;
        int shape;
        int presetCount;
        int presets[2];
        int points;
    };
    // Blend 0 gives preset 4, blend 1 gives 7, blend 2 gives 3, blend 3 gives two presets 3 and 4,
    // and blend 4 is not drawn. Kinds 4 and 6 are outlines with one point per side, and kinds 5
    // and 7 are rings with two points per side. Fewer than three sides, kind 8 or kind 0 give no
    // drawing.
    const Case cases[] = {
        { 1, 0, 1, 1, MirqParticleShapePicture, 1, { 4, 0 }, 0 },
        { 2, 1, 4, 2, MirqParticleShapeCell, 1, { 7, 0 }, 0 },
        { 3, 2, 1, 2, MirqParticleShapeCell, 1, { 3, 0 }, 0 },
        { 1, 3, 1, 1, MirqParticleShapePicture, 2, { 3, 4 }, 0 },
        { 4, 0, 1, 6, MirqParticleShapeOutline, 1, { 4, 0 }, 6 },
        { 6, 3, 1, 3, MirqParticleShapeOutline, 2, { 3, 4 }, 3 },
        { 5, 0, 1, 4, MirqParticleShapeRing, 1, { 4, 0 }, 8 },
        { 7, 1, 1, 5, MirqParticleShapeRing, 1, { 7, 0 }, 10 },
        { 4, 0, 1, 2, MirqParticleShapeNone, 0, { 0, 0 }, 0 },
        { 7, 0, 1, 0, MirqParticleShapeNone, 0, { 0, 0 }, 0 },
        { 8, 0, 1, 1, MirqParticleShapeNone, 0, { 0, 0 }, 0 },
        { 1, 4, 1, 1, MirqParticleShapeNone, 0, { 0, 0 }, 0 },
        { 0, 0, 1, 1, MirqParticleShapeNone, 0, { 0, 0 }, 0 },
    };
    for (const Case& c : cases) {
        MirqParticle p = Particle(c.kind, 10, 2);
        p.blend = c.blend;
        p.cellsAcross = c.across;
        p.cellsDown = c.down;
        MirqParticleDraw draw;
        std::vector<float> points;
        // points receives x, y pairs, so its size is twice pointCount.
        bool drawn = MirqParticlePlan(p, kGameRoom, &draw, &points);
        EXPECT_EQ(drawn, c.shape != MirqParticleShapeNone) << "kind " << c.kind << " blend " << c.blend;
        if (!drawn) {
            continue;
        }
        EXPECT_EQ(draw.shape, c.shape);
        EXPECT_EQ(draw.presetCount, c.presetCount);
        for (int i = 0; i < c.presetCount; ++i) {
            EXPECT_EQ(draw.presets[i], c.presets[i]);
        }
        EXPECT_EQ(draw.pointCount, c.points);
        EXPECT_EQ(points.size(), static_cast<size_t>(2 * c.points));
    }
}

TEST(MirqParticles, ShapePoints)
{
    // The ring has four sides around (100, 50), with an outer radius of hScale 20 and an inner
    // radius of 20*0.5 = 10.
    MirqParticle p = Particle(5, 10, 2);
    p.cellsDown = 4;
    p.x = 100.0f;
    p.y = 50.0f;
    p.hScale = 20.0f;
    p.innerRatio = 0.5f;
    p.rotation = 1.0f;  // one segment on
    p.colour = 0x123456;
    MirqParticleDraw draw;
    std::vector<float> points;
    ASSERT_TRUE(MirqParticlePlan(p, kGameRoom, &draw, &points));
    // Outer and inner points alternate; rotation 1 of 4 segments starts at 90 degrees (down).
    const float expected[16] = { 100, 70, 100, 60, 80, 50, 90, 50, 100, 30, 100, 40, 120, 50, 110, 50 };
    ASSERT_EQ(points.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(points[i], expected[i], 1e-3) << i;
    }

    // As an outline the same particle gives one point per side: four points, eight floats. Its
    // first point is still the outer one at (100, 70).
    p.kind = 4;
    p.fadeOutFrames = 16;  // alpha 8 * 255 / 16
    ASSERT_TRUE(MirqParticlePlan(p, kGameRoom, &draw, &points));
    EXPECT_EQ(draw.alpha, 127);
    // The truncated alpha 127, which is 0x7F, fills the top byte above the 24-bit colour.
    EXPECT_EQ(draw.lineColour, 0x7F123456u);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_NEAR(points[0], 100.0f, 1e-3);
    EXPECT_NEAR(points[1], 70.0f, 1e-3);
}

TEST(MirqParticles, SidesBeyondTheRoomAreNeitherWorkedOutNorGivenRoom)
{
    struct Case {
        int kind;
        int32_t sides;
        MirqParticleRoom room;
        bool drawn;
    };
    // A room is line vertices, then strip vertices. An outline of n sides needs n + 1 line
    // vertices, so 800 sides need 801 and fail. A ring needs 2n + 2 strip vertices, so 3 sides
    // need 8 and fit {0, 8} but not {0, 7}.
    const Case cases[] = {
        { 4, 799, kGameRoom, true },   // 800 line vertices with the closing one
        { 6, 800, kGameRoom, false },
        { 5, 6399, kGameRoom, true },  // 12800 strip vertices with the two that close it
        { 7, 6400, kGameRoom, false },
        { 4, 5, { 5, 0 }, false },     // what is left of the room, not the whole
        { 5, 3, { 0, 8 }, true },
        { 5, 3, { 0, 7 }, false },
        { 4, 100000000, kGameRoom, false },
        { 5, 100000000, kGameRoom, false },
        { 6, INT32_MAX, kGameRoom, false },
        { 7, INT32_MAX, kGameRoom, false },
    };
    for (const Case& c : cases) {
        MirqParticle p = Particle(c.kind, 10, 2);
        p.cellsDown = c.sides;
        p.hScale = 10.0f;
        MirqParticleDraw draw;
        std::vector<float> points;
        EXPECT_EQ(MirqParticlePlan(p, c.room, &draw, &points), c.drawn) << c.kind << " " << c.sides;
        if (!c.drawn) {
            // A refused plan leaves the vector without even reserved storage.
            EXPECT_EQ(points.capacity(), 0u) << c.kind << " " << c.sides;
        }
    }
}

TEST(MirqParticles, SideCountsOutOfTheIntRangeLoadAsTheLargestAndAreNotPlanned)
{
    // A side count past 2^31 and one of a hundred million, as the effect file gives them.
    const char* const lines[] = {
        "5,2,1,3221474836470c0ff,0,0,30,30,0,360,0,50,0,10,10,20,20,1\n",
        "5,2,1,100000000,0,0,30,30,0,360,0,50,0,10,10,20,20,1\n",
    };
    // What parsing stores for each line: INT32_MAX for the first and 100000000 for the second.
    const int32_t sides[] = { INT32_MAX, 100000000 };
    for (int i = 0; i < 2; ++i) {
        CMirqEffectData data;
        MirqEmitterRecord r;
        // Parses one line into a record without loading any file.
        data.ParseEmitterLine(lines[i], &r);
        EXPECT_EQ(r.cellsDown, sides[i]) << lines[i];
        MirqParticle p = Particle(r.kind, 30, 5);
        p.cellsDown = r.cellsDown;
        p.hScale = 10.0f;
        MirqParticleDraw draw;
        std::vector<float> points;
        EXPECT_FALSE(MirqParticlePlan(p, kGameRoom, &draw, &points)) << lines[i];
        EXPECT_EQ(points.capacity(), 0u) << lines[i];
    }
}

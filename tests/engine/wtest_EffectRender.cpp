/*
 * Checks the particle effect system on a live device by loading, spawning, updating and rendering,
 * then reading the sprite's quad and plane counts and the captured frame's pixels. The fixture
 * writes the texture list, the effect list and each effect file into the test folder, so the
 * vector order gives the effect index used by Spawn. It also seeds one random source that every
 * effect shares, so the pixels come out the same on each run. A frame is drawn by calling
 * BeginFrame and then Render. The last test shows that the sprite refuses any strip that would not
 * fit its staging room, leaving its counts and the frame unchanged.
 */
#include "FxTestDevice.h"
#include "FxTestFiles.h"
#include "MirqEffect.h"
#include "MirqLog.h"
#include "MirqRandom.h"
#include "MirqSprite.h"

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

using namespace zvfx;

// A still picture four times the size of its 8 × 8 white source, tinted red.
std::string Picture(const char* blend)
{
    // Only the blend value changes between calls, and it is passed as text in its field, so tests
    // call Picture("1") or Picture("3").
    return EmitterLine({ { 1, "1" }, { 3, "1" }, { 4, "1" }, { 7, "100" }, { 8, "100" }, { 14, "4" }, { 15, "4" },
                  { 16, "4" }, { 17, "4" }, { 18, "1" }, { 23, blend }, { 30, "ff0000" } });
}

// Adds to the folder fixture a device check, the writing of effect files and a random source that
// is given to every CMirqEffect the tests build.
class EffectRenderTest : public FolderTest {
protected:
    void SetUp() override
    {
        // This is a fatal assertion inside SetUp, so without a device the test body never runs and
        // no folder is prepared.
        ASSERT_NE(TheDevice().D3D(), nullptr) << "no device";
        FolderTest::SetUp();
        // With a fixed seed, the particle values come out the same on every run, and the exact
        // pixel checks depend on that.
        m_random.SetSeed(7);
    }
    // effects: the text of each effect file; the one picture is white.
    void WriteEffects(const std::vector<std::string>& effects)
    {
        // white.bmp is the only texture, and the control file names the texture list and then the
        // effect list, one per line.
        WriteBitmap(m_dir + "/white.bmp", 255, 255, 255);
        zvtest::WriteFile(m_dir + "/effect.ctrl", "textures.txt\neffects.txt\n", false);
        zvtest::WriteFile(m_dir + "/textures.txt", "white.bmp\n", false);
        std::string list;
        // Effect i goes to file e<i>.txt and to line i of effects.txt, so Spawn(i, ...) picks
        // effects[i].
        for (size_t i = 0; i < effects.size(); ++i) {
            std::string name = "e" + std::to_string(i) + ".txt";
            zvtest::WriteFile(m_dir + "/" + name, effects[i], false);
            list += name + "\n";
        }
        zvtest::WriteFile(m_dir + "/effects.txt", list, false);
    }
    zvgfx::Picture32 Render(CMirqEffect& fx)
    {
        // BeginFrame has to come before Render on every frame, because the quad counts read
        // afterwards belong to that one frame.
        fx.BeginFrame();
        return DrawFrame([&] { fx.Render(); }, false);
    }

    // A member of the fixture, so it outlives every effect object that holds a pointer to it.
    CMirqRandom m_random;
};

// Pixels that are not the clear colour.
int Drawn(const zvgfx::Picture32& frame)
{
    // Only the RGB bits are compared, so a pixel that differs from the clear colour only in alpha
    // still counts as undrawn.
    int drawn = 0;
    for (uint32_t c : frame.pixels) {
        drawn += (c & 0x00FFFFFF) != (kClear & 0x00FFFFFF);
    }
    return drawn;
}

} // namespace

TEST_F(EffectRenderTest, LoadsPicturesDefinitionsAndPool)
{
    for (const char* name : { "effect.ctrl", "textures.txt", "effects.txt", "burst.txt", "trail.txt", "blank.txt",
                              "after.txt" }) {
        std::filesystem::copy_file(zvtest::DataPath(std::string("effect/") + name), m_dir + "/" + name);
    }
    WriteBitmap(m_dir + "/spark.bmp", 255, 255, 255);
    WriteBitmap(m_dir + "/ring.bmp", 0, 0, 255);

    CMirqEffect fx(TheDevice().graphic, &m_random);
    EXPECT_EQ(fx.Spawn(0, 0, 0, -1, 0), -1);  // nothing loaded
    // A pool of 0 returns -1, while a control file that cannot be found returns -2.
    EXPECT_EQ(fx.Load(0, "effect.ctrl"), -1);
    EXPECT_EQ(fx.Load(10, "none.ctrl"), -2);
    // 50 is the pool size, and GetParticleCount reports it straight after Load, before anything is
    // spawned.
    ASSERT_EQ(fx.Load(50, "effect.ctrl"), 0);
    ASSERT_NE(fx.GetSprite(), nullptr);
    EXPECT_EQ(fx.GetSprite()->GetSlotCount(), 3);
    EXPECT_NE(fx.GetSprite()->GetRecord(0)->texture, nullptr);
    // Slot 1's picture is missing, so its texture stays null while slot 2 still loads.
    EXPECT_EQ(fx.GetSprite()->GetRecord(1)->texture, nullptr);  // missing picture, the next still loads
    EXPECT_NE(fx.GetSprite()->GetRecord(2)->texture, nullptr);
    EXPECT_EQ(fx.GetParticleCount(), 50);
    EXPECT_EQ(fx.GetData()->GetEffectCount(), 3);
    // Only effects 0 to 2 exist, so an index equal to the effect count is refused.
    EXPECT_EQ(fx.Spawn(3, 0, 0, -1, 0), -1);
    // Spawning effect 0 returns 0 and fills particles 0 and 1 with the kinds written in its file.
    EXPECT_EQ(fx.Spawn(0, 10, 20, -1, 0), 0);
    EXPECT_EQ(fx.GetParticle(0)->kind, 1);
    EXPECT_EQ(fx.GetParticle(1)->kind, 5);
    // Index 50 (the pool size) and index -1 both fall outside the pool and give null.
    EXPECT_EQ(fx.GetParticle(50), nullptr);
    EXPECT_EQ(fx.GetParticle(-1), nullptr);

    // A texture list that cannot be opened leaves the system empty.
    EXPECT_EQ(fx.LoadFiles(10, "none.txt", "effects.txt"), -2);
    // The failed load also discards the state loaded earlier: the sprite is gone, the pool is 0,
    // and Spawn, Update and Render do nothing.
    EXPECT_EQ(fx.GetSprite(), nullptr);
    EXPECT_EQ(fx.GetParticleCount(), 0);
    EXPECT_EQ(fx.Spawn(0, 0, 0, -1, 0), -1);
    EXPECT_EQ(fx.Update(), 0);
    EXPECT_EQ(fx.Render(), 0);
}

TEST_F(EffectRenderTest, PicturesDrawTintedAndBlendThreeDrawsTwice)
{
    WriteEffects({ Picture("1"), Picture("3") });
    CMirqEffect fx(TheDevice().graphic, &m_random);
    ASSERT_EQ(fx.Load(8, "effect.ctrl"), 0);
    fx.Spawn(0, 64.0f, 64.0f, -1, 0.0f);
    fx.Update();
    zvgfx::Picture32 frame = Render(fx);
    // The picture is 32 px wide and centred on the spawn point, so it covers about 48 to 80 on
    // each axis: (76, 52) lies inside it and (84, 64) lies outside.
    EXPECT_EQ(At(frame, 64, 64), 0xFF0000u);
    EXPECT_EQ(At(frame, 64 + 12, 64 - 12), 0xFF0000u);
    EXPECT_EQ(At(frame, 64 + 20, 64), kClear & 0x00FFFFFF);
    EXPECT_EQ(fx.GetSprite()->GetQuadCount(), 1);

    // After ClearAll, the next frame draws nothing and the quad count drops to 0, which shows the
    // count is kept per frame.
    fx.ClearAll();
    frame = Render(fx);
    EXPECT_EQ(At(frame, 64, 64), kClear & 0x00FFFFFF);
    EXPECT_EQ(fx.GetSprite()->GetQuadCount(), 0);

    // Effect 1 uses blend "3", and a single particle with that blend produces two quads.
    fx.Spawn(1, 64.0f, 64.0f, -1, 0.0f);
    fx.Update();
    Render(fx);
    EXPECT_EQ(fx.GetSprite()->GetQuadCount(), 2);
}

TEST_F(EffectRenderTest, StagingRoomIsNeverOverrun)
{
    // A ring of 64 segments needs 33 quads; a pool of 2 has room for 8.
    std::string ring = EmitterLine({ { 1, "5" }, { 3, "1" }, { 4, "64" }, { 7, "100" }, { 8, "100" }, { 14, "20" },
                              { 15, "20" }, { 16, "20" }, { 17, "20" }, { 18, "1" } });
    // An outline of 6 segments takes 7 plane vertices: a pool of 8 has room for one.
    std::string outline = EmitterLine({ { 1, "4" }, { 3, "1" }, { 4, "6" }, { 7, "100" }, { 8, "100" }, { 14, "20" },
                                 { 15, "20" }, { 16, "20" }, { 17, "20" }, { 18, "1" } });
    WriteEffects({ ring, outline + outline, Picture("0") });

    CMirqEffect small(TheDevice().graphic, &m_random);
    // A pool of 2 gives too little room for the ring, so only the picture spawned after it is
    // drawn.
    ASSERT_EQ(small.Load(2, "effect.ctrl"), 0);
    small.Spawn(0, 64.0f, 64.0f, -1, 0.0f);
    small.Spawn(2, 64.0f, 64.0f, -1, 0.0f);
    small.Update();
    Render(small);
    // The ring is refused; the picture after it still fits.
    EXPECT_EQ(small.GetSprite()->GetQuadCount(), 1);

    // The refusal is the sprite's own: 0, its counts unchanged, nothing on the frame.
    CMirqSprite* sprite = small.GetSprite();
    // 64 points, each four floats, lying on a circle of radius 40 around (64, 64).
    std::vector<float> disc;
    for (int j = 0; j < 64; ++j) {
        float a = static_cast<float>(j) * 2.0f * 3.1415927f / 64.0f;
        disc.insert(disc.end(), { 64.0f + 40.0f * std::cos(a), 64.0f + 40.0f * std::sin(a), 64.0f, 64.0f });
    }
    int result = -1;
    zvgfx::Picture32 refused = DrawFrame([&] {
        // BeginFrame is not called here, so the count of 1 left from the last frame must survive
        // the refused call.
        result = sprite->DrawClosedStrip(0, 128, disc.data(), 0.0f, 0.0f, 1.0f, 1.0f, 4, 255, 0xFFFFFFFF);
    }, false);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sprite->GetQuadCount(), 1);
    EXPECT_EQ(Drawn(refused), 0);

    CMirqEffect lines(TheDevice().graphic, &m_random);
    // Effect 1 holds two outlines, and 7 plane vertices means that only the first of them fitted
    // in a pool of 8.
    ASSERT_EQ(lines.Load(8, "effect.ctrl"), 0);
    lines.Spawn(1, 64.0f, 64.0f, -1, 0.0f);
    lines.Update();
    zvgfx::Picture32 frame = Render(lines);
    EXPECT_EQ(lines.GetSprite()->GetPlaneCount(), 7);
    EXPECT_GT(Drawn(frame), 0);

    // Six points of a hexagon of radius 40 around (64, 64); the room is already used, so the strip
    // is refused and the plane count stays at 7.
    const float hexagon[12] = { 104, 64, 84, 99, 44, 99, 24, 64, 44, 29, 84, 29 };
    refused = DrawFrame([&] { result = lines.GetSprite()->DrawLineStrip(6, hexagon, 0xFFFFFFFF, 4, 255); }, false);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lines.GetSprite()->GetPlaneCount(), 7);
    EXPECT_EQ(Drawn(refused), 0);
}

// The background on plain data, on an application without a window or device: the camera
// file as the background loads it (its fields and keys alone:
// tests/game/core/test_VRKTCameraTrack.cpp), the key held three before the end, the lattice
// cell of the eye, the counters that only the pause and continue screens stop, and the debug
// text.
#include "MirqLineModel.h"
#include "MirqModel.h"
#include "VRKT.h"
#include "VRKTBGControl.h"
#include "VRKTStage.h"
#include "VRKTTestScene.h"
#include "support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

// A stage whose halt state the test sets.
class CHaltStage : public CVRKTStage {
public:
    explicit CHaltStage(CVRKT* app) : CVRKTStage(app, 0) {}
    void SetHalt(bool pauseFlag, int32_t pauseSequence, bool continueFlag, int32_t continueSequence)
    {
        PauseFlag = pauseFlag;
        PauseSequence = pauseSequence;
        ContinueFlag = continueFlag;
        ContinueSequence = continueSequence;
    }
};

// A camera line: field of view, eye, up, look-at offset.
std::string KeyLine(float fov, float ex, float ey, float ez)
{
    char line[128];
    std::snprintf(line, sizeof(line), "%g,%g,%g,%g,0,1,0,0,0,100\n", fov, ex, ey, ez);
    return line;
}

class BGControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        VRKTInitLock();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(zvtest::FreshDir());
        std::filesystem::create_directories("data");
    }
    void TearDown() override
    {
        bg.Release();
        std::filesystem::current_path(m_previous);
        VRKTDeleteLock();
    }
    void WriteTrack(const std::string& text) { zvtest::WriteFile("data/camera01.txt", text, false); }
    // A track whose key i has its eye at (i, 2 i, 3 i).
    void WriteCountingTrack(int keys)
    {
        std::string text;
        for (int i = 0; i < keys; ++i) {
            text += KeyLine(45.0f, static_cast<float>(i), 2.0f * i, 3.0f * i);
        }
        WriteTrack(text);
    }
    // The lattice instances queued so far.
    std::vector<D3DXVECTOR3> Queued() const
    {
        std::vector<D3DXVECTOR3> cells;
        CMirqLineModel* lattice = bg.GetLattice() ? bg.GetLattice()->GetLattice() : nullptr;
        for (int i = 0; lattice && i < lattice->GetInstanceCount(); ++i) {
            if (lattice->GetInstance(i)->inUse) {
                cells.push_back(lattice->GetInstance(i)->position);
            }
        }
        return cells;
    }

    CVRKT app;
    CHaltStage stage{ &app };
    CVRKTBGControl bg{ &app, &stage };

private:
    std::filesystem::path m_previous;
};

void ExpectKey(const VRKTCameraKey* k, float fov, D3DXVECTOR3 eye, D3DXVECTOR3 up, D3DXVECTOR3 lookAt)
{
    ASSERT_NE(k, nullptr);
    EXPECT_FLOAT_EQ(k->fov, fov);
    for (int a = 0; a < 3; ++a) {
        EXPECT_FLOAT_EQ(k->eye[a], (&eye.x)[a]) << "eye " << a;
        EXPECT_FLOAT_EQ(k->up[a], (&up.x)[a]) << "up " << a;
        EXPECT_FLOAT_EQ(k->lookAt[a], (&lookAt.x)[a]) << "look-at " << a;
    }
}

} // namespace

TEST_F(BGControl, CameraFileWithABlankLineAShortLineAndALongLine)
{
    // 1022 characters with its newline: the longest line read whole.
    std::string longLine = std::string(1021 - 22, '0') + "45,0,0,0,0,1,0,0,0,100";
    // The short line after the long one finds the long one's remains in the buffer.
    WriteTrack("30,1,2,3,0,1,0,10,20,30\n"
               "\n"
               "31,4,5,6,0,0,1,1,1,1\n"
               "32,7,8\n" +
               longLine + "\n" + "33,9,9");
    ASSERT_TRUE(bg.LoadCameraTrack(".\\data\\camera01.txt"));
    EXPECT_EQ(bg.GetKeyCount(), 3) << "only the lines read are keys";
    ExpectKey(bg.GetKey(0), 30, { 1, 2, 3 }, { 0, 1, 0 }, { 11, 22, 33 });
    // The blank line and the short line took no key: the keys after them moved up.
    ExpectKey(bg.GetKey(1), 31, { 4, 5, 6 }, { 0, 0, 1 }, { 5, 6, 7 });
    ExpectKey(bg.GetKey(2), 45, { 0, 0, 0 }, { 0, 1, 0 }, { 0, 0, 100 });
    // The short last line, read over the long line's remains, is not read as a key; no
    // zeroed key stands in for the lines not read, however late the frame.
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(bg.GetKey(i), nullptr) << i;
    }
    bg.SetTimer(5000);
    ExpectKey(bg.GetKey(bg.GetKeyIndex()), 30, { 1, 2, 3 }, { 0, 1, 0 }, { 11, 22, 33 });
}

TEST_F(BGControl, MissingFileKeepsTheTrackItHad)
{
    WriteCountingTrack(4);
    ASSERT_TRUE(bg.LoadCameraTrack(".\\data\\camera01.txt"));
    EXPECT_FALSE(bg.LoadCameraTrack(".\\data\\missing.txt"));
    EXPECT_FALSE(bg.LoadCameraTrack(nullptr));
    EXPECT_EQ(bg.GetKeyCount(), 4);
    ExpectKey(bg.GetKey(3), 45, { 3, 6, 9 }, { 0, 1, 0 }, { 3, 6, 109 });
}

TEST_F(BGControl, TheKeyFollowsTheFrameUntilThreeBeforeTheEnd)
{
    WriteCountingTrack(1000);
    bg.Init();
    ASSERT_EQ(bg.GetKeyCount(), 1000);
    EXPECT_EQ(bg.GetKeyIndex(), 0);
    bg.Update();
    EXPECT_EQ(bg.GetTimer(), 1);
    EXPECT_EQ(bg.GetKeyIndex(), 1);
    for (int frame : { 500, 996, 997, 998, 999, 1000, 5000 }) {
        bg.SetTimer(frame);
        EXPECT_EQ(bg.GetKeyIndex(), frame < 997 ? frame : 997) << frame;
    }
    bg.SetTimer(-20);
    EXPECT_EQ(bg.GetKeyIndex(), 0);
}

TEST_F(BGControl, ShortAndEmptyTracks)
{
    WriteCountingTrack(2);
    bg.Init();
    bg.SetTimer(50);
    EXPECT_EQ(bg.GetKeyIndex(), 0) << "never below the first key";
    bg.Update();
    EXPECT_EQ(Queued().size(), 1u);

    WriteTrack("");
    bg.Init();
    EXPECT_EQ(bg.GetKeyCount(), 0);
    EXPECT_EQ(bg.GetKeyIndex(), -1);
    bg.Update();
    EXPECT_EQ(bg.GetTimer(), 1) << "the counters run without keys";
    EXPECT_TRUE(Queued().empty()) << "no key, no lattice";
}

TEST(BGFields, WrapToCellCutsBackToMultiplesOfTheStep)
{
    struct Case {
        float coordinate;
        float cell;
    } cases[] = {
        { 0.0f, 0.0f },         { 6000.0f, 0.0f },       { -6000.0f, 0.0f },     { 5999.0f, 0.0f },
        { 6000.5f, 6000.0f },   { -6000.5f, -6000.0f },  { 7000.0f, 6000.0f },   { 12000.0f, 6000.0f },
        { 12000.5f, 12000.0f }, { -13000.0f, -12000.0f }, { -18000.0f, -12000.0f }, { 1000.0f, 0.0f },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CVRKTBGControl::WrapToCell(c.coordinate, 6000.0f), c.cell) << c.coordinate;
    }
    // So far out that taking a step off leaves the coordinate as it was, the cell is still
    // found, within a step of it as far as a float tells.
    for (float distant : { 1.0e12f, -3.0e15f, 3.0e38f }) {
        double cell = CVRKTBGControl::WrapToCell(distant, 6000.0f);
        EXPECT_LE(std::fabs(distant - cell), 6000.0 + std::fabs(distant) * 1e-6) << distant;
    }
    EXPECT_EQ(CVRKTBGControl::WrapToCell(std::numeric_limits<float>::infinity(), 6000.0f), 0.0f);
    EXPECT_EQ(CVRKTBGControl::WrapToCell(std::numeric_limits<float>::quiet_NaN(), 6000.0f), 0.0f);
}

TEST_F(BGControl, TheLatticeStandsAtTheCellOfTheEye)
{
    WriteTrack(KeyLine(45, 0, 1000, 7000) + KeyLine(45, 0, 0, -6000) + KeyLine(45, 6000.5f, -13000, 12001) +
               KeyLine(45, 0, 0, 0) + KeyLine(45, 0, 0, 0) + KeyLine(45, 0, 0, 0));
    bg.Init();
    bg.SetTimer(-1);
    for (int i = 0; i < 3; ++i) {
        bg.Update();
    }
    std::vector<D3DXVECTOR3> cells = Queued();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], D3DXVECTOR3(0, 0, 6000));
    EXPECT_EQ(cells[1], D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(cells[2], D3DXVECTOR3(6000, -12000, 12000));
    const MirqLineInstance* first = bg.GetLattice()->GetLattice()->GetInstance(0);
    EXPECT_EQ(first->scale, D3DXVECTOR3(1, 1, 1));
    EXPECT_EQ(first->rotation, D3DXVECTOR3(0, 0, 0));
}

TEST_F(BGControl, UndrawnUpdatesFillTheLatticePoolAtSixteen)
{
    WriteCountingTrack(100);
    bg.Init();
    for (int i = 0; i < 17; ++i) {
        bg.Update();
    }
    EXPECT_EQ(Queued().size(), 16u);
}

TEST_F(BGControl, OnlyThePauseAndContinueFlagsStopTheCounters)
{
    WriteCountingTrack(100);
    bg.Init();
    struct Case {
        bool pauseFlag;
        int32_t pauseSequence;
        bool continueFlag;
        int32_t continueSequence;
        bool moves;
    } cases[] = {
        { false, 0, false, 0, true },
        { true, 0, false, 0, false },
        { false, 0, true, 0, false },
        { true, 5, true, 5, false },
        { false, 5, false, 0, true },   // the script's pause counter alone: still flying
        { false, 0, false, 30, true },  // the continue counter alone
    };
    for (const Case& c : cases) {
        stage.SetHalt(c.pauseFlag, c.pauseSequence, c.continueFlag, c.continueSequence);
        int32_t timer = bg.GetTimer();
        int32_t sequence = bg.GetSequence();
        size_t queued = Queued().size();
        bg.Update();
        int32_t step = c.moves ? 1 : 0;
        EXPECT_EQ(bg.GetTimer(), timer + step) << c.pauseFlag << c.pauseSequence << c.continueFlag;
        EXPECT_EQ(bg.GetSequence(), sequence + step);
        EXPECT_EQ(Queued().size(), queued + 1) << "the lattice is placed in every update";
    }
}

TEST_F(BGControl, InitBuildsTheLatticeAndReleaseFreesEverything)
{
    WriteCountingTrack(10);
    bg.SetTimer(40);
    bg.Init();
    EXPECT_EQ(bg.GetTimer(), 0);
    EXPECT_EQ(bg.GetSequence(), 0);
    ASSERT_NE(bg.GetCamera(), nullptr);
    ASSERT_NE(bg.GetLattice(), nullptr);
    ASSERT_NE(bg.GetLattice()->GetLattice(), nullptr);
    EXPECT_EQ(bg.GetLattice()->GetLattice()->GetInstanceCount(), 16);
    for (int i = 0; i < VRKT_CABLE_COUNT; ++i) {
        ASSERT_NE(bg.GetCable(i), nullptr);
        EXPECT_FALSE(bg.GetCable(i)->IsLoaded()) << "no device, no model";
    }
    EXPECT_EQ(bg.GetCableNormal(), nullptr);
    EXPECT_EQ(bg.GetStructNormal(), nullptr);
    EXPECT_EQ(bg.Release(), 0);
    EXPECT_EQ(bg.GetCamera(), nullptr);
    EXPECT_EQ(bg.GetLattice(), nullptr);
    EXPECT_EQ(bg.GetKeyCount(), 0);
    EXPECT_EQ(bg.GetKey(0), nullptr);
    EXPECT_EQ(bg.GetCable(0), nullptr);
    EXPECT_EQ(bg.Release(), 0);
    // Drawing what is not there draws nothing.
    EXPECT_EQ(bg.Render(), 0);
    EXPECT_EQ(bg.RenderLayout(), 0);
}

TEST(BGFields, DebugTextGivesTheFrameAsTimeAndTheCamera)
{
    char text[512];
    D3DXVECTOR3 eye(1.25f, -300.0f, 12345.6f), lookAt(0, 0, 100), up(0, 1, 0);
    VRKTFormatBGDebug(text, sizeof(text), 3725, &eye, &lookAt, &up);
    EXPECT_STREQ(text,
                 "BGCam  3725 (1:02.083)\n"
                 " POS : 1.2 , -300.0 , 12345.6\n"
                 " LOOK: 0.0 ,  0.0 , 100.0\n"
                 " UP  : 0.0 ,  1.0 ,  0.0");
    VRKTFormatBGDebug(text, sizeof(text), 59, &eye, &lookAt, &up);
    EXPECT_EQ(std::string(text).substr(0, 22), "BGCam    59 (0:00.983)");
    VRKTFormatBGDebug(text, 10, 59, &eye, &lookAt, &up);
    EXPECT_STREQ(text, "BGCam    ");
}

#include "FxTestDevice.h"
#include "MirqLineModel.h"

namespace {

using namespace zvfx;

const D3DCOLOR RED = 0xFFFF0000;
const D3DCOLOR GREEN = 0xFF00FF00;

// A cross: a red segment along x and a green one along y, both two units long.
const MirqVertex3D kCross[4] = {
    { -1.0f, 0.0f, 0.0f, RED }, { 1.0f, 0.0f, 0.0f, RED },
    { 0.0f, -1.0f, 0.0f, GREEN }, { 0.0f, 1.0f, 0.0f, GREEN },
};

const D3DXVECTOR3 kOne(1.0f, 1.0f, 1.0f);
const D3DXVECTOR3 kZero(0.0f, 0.0f, 0.0f);

class LineModelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(TheDevice().D3D(), nullptr) << "no device"; }

    // Renders what was added, with the test camera's matrices. The states Render must set
    // start at the opposite values, so a Render that sets none of them shows.
    zvgfx::Picture32 Draw(CMirqLineModel& model)
    {
        return DrawFrame([&] {
            IDirect3DDevice9* d = TheDevice().D3D();
            D3DXMATRIX view;
            D3DXMATRIX projection;
            d->GetTransform(D3DTS_VIEW, &view);
            d->GetTransform(D3DTS_PROJECTION, &projection);
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
            d->SetRenderState(D3DRS_LIGHTING, TRUE);
            d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
            model.Render(&projection, &view);
        }, false);
    }

    // Columns of row y that hold the colour.
    static int CountInRow(const zvgfx::Picture32& frame, int y, D3DCOLOR colour)
    {
        int n = 0;
        for (int x = 0; x < kSide; ++x) {
            n += At(frame, x, y) == (colour & 0x00FFFFFF);
        }
        return n;
    }
};

// Green columns in the picture's top quarter: one per vertical segment drawn.
int VerticalLines(const zvgfx::Picture32& frame)
{
    int lines = 0;
    bool inLine = false;
    for (int x = 0; x < kSide; ++x) {
        bool green = At(frame, x, 50) == (GREEN & 0x00FFFFFF);
        lines += green && !inLine;
        inLine = green;
    }
    return lines;
}

} // namespace

TEST_F(LineModelTest, InstanceBookkeeping)
{
    CMirqLineModel model(TheDevice().graphic);
    EXPECT_EQ(model.FindFreeSlot(0), -1);  // no pool
    model.AddInstance(&kZero, &kOne, &kZero, 0);
    model.AllocateInstances(4);
    model.AllocateInstances(0);  // ignored
    ASSERT_EQ(model.GetInstanceCount(), 4);

    struct Step {
        int adds;
        int from;
        int free;
    };
    const Step steps[] = { { 0, 0, 0 }, { 1, 0, 1 }, { 0, 3, 3 }, { 2, 0, 3 }, { 0, 4, -1 }, { 1, 0, -1 },
                           { 5, 0, -1 }, { 0, -1, -1 } };
    for (const Step& s : steps) {
        for (int i = 0; i < s.adds; ++i) {
            D3DXVECTOR3 position(static_cast<float>(i), 2.0f, 3.0f);
            model.AddInstance(&position, &kOne, &kZero, 0x11223344);
        }
        EXPECT_EQ(model.FindFreeSlot(s.from), s.free) << "adds " << s.adds << " from " << s.from;
    }
    const MirqLineInstance* first = model.GetInstance(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->inUse, 1);
    EXPECT_EQ(first->position, D3DXVECTOR3(0.0f, 2.0f, 3.0f));
    EXPECT_EQ(first->colour, 0x11223344u);
    EXPECT_EQ(model.GetInstance(4), nullptr);

    // Render with no geometry draws nothing and leaves the instances waiting.
    Draw(model);
    EXPECT_EQ(model.FindFreeSlot(0), -1);
    model.Release();
    EXPECT_EQ(model.GetInstanceCount(), 0);
    EXPECT_EQ(model.FindFreeSlot(0), -1);
}

TEST_F(LineModelTest, DrawsEachAddedInstanceOnce)
{
    CMirqLineModel model(TheDevice().graphic);
    model.AllocateInstances(16);
    model.CreateVertexBuffer(4, kCross);
    ASSERT_TRUE(model.HasGeometry());
    EXPECT_EQ(model.GetVertexCount(), 4);

    model.AddInstance(&kZero, &kOne, &kZero, 0);
    zvgfx::Picture32 frame = Draw(model);
    EXPECT_EQ(At(frame, 40, 64), RED & 0x00FFFFFF);
    EXPECT_EQ(At(frame, 64, 40), GREEN & 0x00FFFFFF);
    EXPECT_EQ(model.FindFreeSlot(0), 0);

    // A second Render without additions draws nothing.
    frame = Draw(model);
    EXPECT_EQ(At(frame, 40, 64), kClear & 0x00FFFFFF);

    // 17 additions on a pool of 16: the first is out of view, the 17th is dropped.
    for (int i = 0; i < 17; ++i) {
        D3DXVECTOR3 position(i == 0 ? 5.0f : -1.9f + 0.25f * (i - 1), 0.0f, 0.0f);
        model.AddInstance(&position, &kOne, &kZero, 0);
    }
    EXPECT_EQ(model.FindFreeSlot(0), -1);
    frame = Draw(model);
    EXPECT_EQ(VerticalLines(frame), 15);
    EXPECT_EQ(model.FindFreeSlot(0), 0);

    DWORD value = 0;
    IDirect3DDevice9* d = TheDevice().D3D();
    d->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_NONE));
    d->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    d->GetRenderState(D3DRS_ZWRITEENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    d->GetTextureStageState(0, D3DTSS_COLORARG2, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTA_DIFFUSE));
}

TEST_F(LineModelTest, PlacementMovesScalesAndTurns)
{
    struct Case {
        D3DXVECTOR3 position;
        D3DXVECTOR3 scale;
        D3DXVECTOR3 rotation;
        int redInCentreRow;   // red pixels on the row through the centre
        int greenX;           // a column that shows green at row 40, or -1
    };
    const Case cases[] = {
        { kZero, kOne, kZero, 0, 64 },
        { D3DXVECTOR3(1.0f, 0.0f, 0.0f), kOne, kZero, 0, 95 },
        { kZero, D3DXVECTOR3(2.0f, 1.0f, 1.0f), kZero, 0, 64 },
        { kZero, kOne, D3DXVECTOR3(0.0f, 0.0f, D3DX_PI / 2), 0, -1 },
    };
    int widths[4] = {};
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        CMirqLineModel model(TheDevice().graphic);
        model.AllocateInstances(2);
        model.CreateVertexBuffer(4, kCross);
        model.AddInstance(&c.position, &c.scale, &c.rotation, 0);
        zvgfx::Picture32 frame = Draw(model);
        widths[i] = CountInRow(frame, 64, RED);
        if (c.greenX >= 0) {
            EXPECT_EQ(At(frame, c.greenX, 40), GREEN & 0x00FFFFFF) << "case " << i;
        }
    }
    EXPECT_GT(widths[0], 20);
    EXPECT_NEAR(widths[2], 2 * widths[0], 3);
    // A quarter roll stands the red segment upright: at most a pixel of it crosses the row.
    EXPECT_LE(widths[3], 2);
}

TEST_F(LineModelTest, GeometryEdgeCases)
{
    // An odd count draws the whole segments only.
    CMirqLineModel odd(TheDevice().graphic);
    odd.AllocateInstances(1);
    odd.CreateVertexBuffer(3, kCross);
    EXPECT_EQ(odd.GetVertexCount(), 3);
    odd.AddInstance(&kZero, &kOne, &kZero, 0);
    zvgfx::Picture32 frame = Draw(odd);
    EXPECT_EQ(At(frame, 40, 64), RED & 0x00FFFFFF);
    EXPECT_EQ(At(frame, 64, 40), kClear & 0x00FFFFFF);

    // A new pool drops the geometry.
    CMirqLineModel model(TheDevice().graphic);
    model.AllocateInstances(1);
    model.CreateVertexBuffer(4, kCross);
    model.AllocateInstances(2);
    EXPECT_FALSE(model.HasGeometry());
    EXPECT_EQ(model.GetVertexCount(), 0);
    model.AddInstance(&kZero, &kOne, &kZero, 0);
    frame = Draw(model);
    EXPECT_EQ(At(frame, 40, 64), kClear & 0x00FFFFFF);
}

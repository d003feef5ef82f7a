// The texture table, loading and its log, slot and capacity checks, and the device
// states the draws leave behind.
#include "GraphicTestSupport.h"

using namespace zvgfx;

namespace {

// Fixture for the table tests: each test gets a new CMirqSprite on the shared device with a render
// pass already begun, and sets up its own table and staging arrays through InitTextre and the
// InitVertex calls, because SetUp creates neither.
class MirqSpriteTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The graphic object is borrowed from the shared device and is never deleted here. Only
        // the sprite built below belongs to the fixture.
        m_graphic = SharedDevice().graphic;
        ASSERT_NE(m_graphic->GetDevice(), nullptr);
        m_device = m_graphic->GetDevice();
        m_log = OpenTestLog();
        m_sprite = new CMirqSprite(&SharedDevice().window, m_graphic);
        // Every draw in a test runs inside this pass. TearDown's RenderEnd closes it, so a test
        // that ends the pass early must begin it again before returning.
        ASSERT_EQ(m_graphic->RenderBegin(), 1);
    }

    void TearDown() override
    {
        // The pass is closed before the sprite is deleted. m_graphic and m_device stay alive for
        // the next test.
        m_graphic->RenderEnd();
        delete m_sprite;
    }

    // The log from here on.
    std::string LogSince(size_t& mark)
    {
        // Reads the whole log on every call and returns only what lies past mark, then moves mark
        // to the end. With a 120-byte log and mark 100, it returns the last 20 bytes and sets mark
        // to 120. std::min keeps substr in range if the log is shorter than mark, giving an empty
        // string. Starting at mark 0 returns everything, so tests call it once to skip earlier
        // lines.
        std::string all = zvtest::ReadFile(m_log, false);
        std::string part = all.substr(std::min(mark, all.size()));
        mark = all.size();
        return part;
    }

    // Borrowed; see SetUp.
    CMirqGraphic* m_graphic = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    // Owned by the fixture and deleted in TearDown.
    CMirqSprite* m_sprite = nullptr;
    std::string m_log;
};

// Four x, y pairs in zigzag order, (10,10) (10,20) (20,10) (20,20): the corners of a 10-unit
// square as a triangle strip.
const float kSquare[8] = { 10, 10, 10, 20, 20, 10, 20, 20 };

} // namespace

// MirqFormatBytesPerPixel gives the pixel size of each uncompressed format in the table. The test
// expects 0 for DXT1, L8 and UNKNOWN. Streaming c.format prints the enum value, which names the
// failing case.
TEST(MirqSpriteFormat, BytesPerPixel)
{
    struct Case {
        D3DFORMAT format;
        int bytes;
    };
    const Case cases[] = {
        { D3DFMT_R8G8B8, 3 },        { D3DFMT_A8R8G8B8, 4 },    { D3DFMT_X8R8G8B8, 4 },
        { D3DFMT_R5G6B5, 2 },        { D3DFMT_X1R5G5B5, 2 },    { D3DFMT_A1R5G5B5, 2 },
        { D3DFMT_A4R4G4B4, 2 },      { D3DFMT_R3G3B2, 1 },      { D3DFMT_A8, 1 },
        { D3DFMT_A8R3G3B2, 2 },      { D3DFMT_X4R4G4B4, 2 },    { D3DFMT_A2B10G10R10, 4 },
        { D3DFMT_A8B8G8R8, 4 },      { D3DFMT_X8B8G8R8, 4 },    { D3DFMT_G16R16, 4 },
        { D3DFMT_A2R10G10B10, 4 },   { D3DFMT_A16B16G16R16, 8 }, { D3DFMT_DXT1, 0 },
        { D3DFMT_L8, 0 },            { D3DFMT_UNKNOWN, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MirqFormatBytesPerPixel(c.format), c.bytes) << c.format;
    }
}

TEST_F(MirqSpriteTable, LoadingFillsTheSlotAndLogs)
{
    size_t mark = 0;
    // Sizing the table writes one log line carrying the slot count 4.
    ASSERT_EQ(m_sprite->InitTextre(4), 1);
    EXPECT_EQ(LogSince(mark), LineInt(0x00030104, 4));
    std::string file = Picture("solid.png");
    ASSERT_EQ(m_sprite->ReadGraphicEx(1, file.c_str()), 1);
    const MirqTextureRecord* r = m_sprite->GetRecord(1);
    ASSERT_NE(r->texture, nullptr);
    // The record keeps the picture file's size. invWidth and invHeight are its reciprocals: 1/100
    // = 0.01 and 1/50 = 0.02.
    EXPECT_EQ(r->width, 100.0f);  // the file's size, not the texture's
    EXPECT_EQ(r->height, 50.0f);
    EXPECT_FLOAT_EQ(r->invWidth, 0.01f);
    EXPECT_FLOAT_EQ(r->invHeight, 0.02f);
    // The byte size is 100 × 50 × 4 = 20000, the value on the fourth log line below.
    EXPECT_EQ(r->byteSize, 100 * 50 * 4);
    // A load into the table writes four lines: the file, its width, its height and its byte size.
    std::string loaded = Line(0x00030100, file.c_str()) + LineInt(0x00030101, 100) + LineInt(0x00030102, 50) +
                         LineInt(0x00030103, 20000);
    EXPECT_EQ(LogSince(mark), loaded);

    // A load into an occupied slot releases the old picture first.
    ASSERT_EQ(m_sprite->ReadGraphicEx(1, file.c_str()), 1);
    // The slot's own line, carrying 1, comes before the four load lines.
    EXPECT_EQ(LogSince(mark), LineInt(0x00030106, 1) + loaded);

    // Into a caller's texture: the table is not touched.
    IDirect3DTexture9* own = nullptr;
    ASSERT_EQ(m_sprite->ReadGraphicEx(&own, file.c_str()), 1);
    ASSERT_NE(own, nullptr);
    // A caller's texture gets only the file, width and height lines. No byte-size line is written
    // because no record is filled.
    EXPECT_EQ(LogSince(mark), Line(0x00030100, file.c_str()) + LineInt(0x00030101, 100) + LineInt(0x00030102, 50));
    EXPECT_NE(m_sprite->GetRecord(1)->texture, own);
    // The caller holds this texture and releases it; the table never had it.
    own->Release();
}

TEST_F(MirqSpriteTable, FailedLoadLeavesTheSlotEmpty)
{
    m_sprite->InitTextre(4);
    m_sprite->ReadGraphicEx(2, Picture("solid.png").c_str());
    size_t mark = 0;
    LogSince(mark);
    // The slot held a picture, so its line (carrying 2) is logged before the read fails. The error
    // line names the file and the code 0003000B, and two more coded lines follow.
    EXPECT_EQ(m_sprite->ReadGraphicEx(2, "missing.png"), D3DXERR_INVALIDDATA);
    // The file is named first, then the failure and its reason.
    EXPECT_EQ(LogSince(mark),
              LineInt(0x00030106, 2) + "Err :画像ファイル[missing.png]が読み込めません。ErrorCode[0003000B]\n" +
                  Line(0x00030000) + Line(0x00030004));
    // Into a caller's texture, the same lines.
    IDirect3DTexture9* own = nullptr;
    EXPECT_EQ(m_sprite->ReadGraphicEx(&own, "missing.png"), D3DXERR_INVALIDDATA);
    EXPECT_EQ(own, nullptr);
    // The test expects Line(0x0003000B, name) to produce the same error text that the table path
    // wrote literally above.
    EXPECT_EQ(LogSince(mark), Line(0x0003000B, "missing.png") + Line(0x00030000) + Line(0x00030004));
    // The failed load leaves the slot empty; the earlier picture is not restored.
    EXPECT_EQ(m_sprite->GetRecord(2)->texture, nullptr);
    // An empty slot answers 0x00030007, which is distinct from the 0x00030006 given for a slot
    // outside the table.
    EXPECT_EQ(m_sprite->Draw(2, 0, 0, 1, 1, 0, 0, 255, 0xFFFFFFFF), 0x00030007);
    EXPECT_EQ(m_sprite->DrawString(2, 0, 0, 1, 1, 0, "a", 0xFFFFFFFF, 0, 255, 0, 0), 0x00030007);
}

TEST_F(MirqSpriteTable, SlotsOutsideTheTableAreRefused)
{
    m_sprite->InitTextre(4);
    // Every staging array is large enough, so any refusal below comes only from the slot check.
    m_sprite->InitVertexSprite(16);
    m_sprite->InitVertexPlane(16);
    m_sprite->InitVertexBuffer(16);
    size_t mark = 0;
    LogSince(mark);
    // Two negative slots, 4 (one past the end of a four-slot table) and 5.
    for (int slot : { -1, -40, 4, 5 }) {
        SCOPED_TRACE(slot);
        // Loads log the overflow; a negative slot is refused like one past the end.
        EXPECT_EQ(m_sprite->ReadGraphicEx(slot, Picture("solid.png").c_str()), 0x00030008);
        EXPECT_EQ(LogSince(mark), Line(0x00030008));
        // Draws return the code, unlogged, before the alpha test.
        EXPECT_EQ(m_sprite->Draw(slot, 0, 0, 1, 1, 0, 0, 0, 0xFFFFFFFF), 0x00030006);
        EXPECT_EQ(m_sprite->DrawRect(slot, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 255, 0xFFFFFFFF, 0), 0x00030006);
        EXPECT_EQ(m_sprite->DrawRectUV(slot, 0, 0, 1, 1, 0, 0, 1, 1, 0, 255, 0xFFFFFFFF), 0x00030006);
        EXPECT_EQ(m_sprite->DrawQuadUV(slot, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 255, 0xFFFFFFFF), 0x00030006);
        EXPECT_EQ(m_sprite->DrawStrip(slot, 4, kSquare, 0, 1, 0, 255, 0xFFFFFFFF), 0x00030006);
        EXPECT_EQ(m_sprite->DrawClosedStrip(slot, 4, kSquare, 0, 0, 1, 1, 0, 255, 0xFFFFFFFF), 0x00030006);
        EXPECT_EQ(m_sprite->DrawStrip3D(slot, 3, kSquare, 0, 1, 0, 255, 0xFFFFFFFF), 0x00030006);
        EXPECT_EQ(m_sprite->DrawChar(slot, 0, 0, 1, 1, 0, 'a', 0xFFFFFFFF, 0, 255), 0x00030006);
        EXPECT_EQ(m_sprite->DrawString(slot, 0, 0, 1, 1, 0, "a", 0xFFFFFFFF, 0, 255, 0, 0), 0x00030006);
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        // InsetHalfTexel reports a bad slot with 0 rather than with the slot code.
        EXPECT_EQ(m_sprite->InsetHalfTexel(slot, &u0, &v0, &u1, &v1), 0);
        EXPECT_EQ(m_sprite->ReleaseGraphicIndex(slot), 0x00030006);
        // No draw, inset or release on a bad slot writes to the log.
        EXPECT_EQ(LogSince(mark), "");
    }
    // A null texture gets the empty-slot code 0x00030007.
    EXPECT_EQ(m_sprite->DrawTexture(nullptr, 8, 8, 0, 0, 1, 1, 0, 0, 255, 0xFFFFFFFF), 0x00030007);
    EXPECT_EQ(m_sprite->DrawTextureRect(nullptr, 8, 8, 0, 0, 0, 0, 8, 8, 1, 1, 0, 0, 255, 0xFFFFFFFF), 0x00030007);
    EXPECT_EQ(m_sprite->GetQuadCount(), 0);
}

TEST_F(MirqSpriteTable, ReleaseGraphicFreesEveryLoadedSlotFromTheTop)
{
    m_sprite->InitTextre(40);
    m_sprite->ReadGraphicEx(0, Picture("solid.png").c_str());
    m_sprite->ReadGraphicEx(34, Picture("solid.png").c_str());
    size_t mark = 0;
    LogSince(mark);
    // Both loaded slots are freed; the log shows slot 34 before slot 0.
    EXPECT_EQ(m_sprite->ReleaseGraphic(0), 1);
    EXPECT_EQ(LogSince(mark), LineInt(0x00030106, 34) + LineInt(0x00030106, 0));
    EXPECT_EQ(m_sprite->GetRecord(0)->texture, nullptr);
    EXPECT_EQ(m_sprite->GetRecord(34)->texture, nullptr);
}

TEST_F(MirqSpriteTable, ShrinkingTheTableReleasesTheDroppedSlots)
{
    m_sprite->InitTextre(4);
    m_sprite->ReadGraphicEx(0, Picture("solid.png").c_str());
    m_sprite->ReadGraphicEx(3, Picture("solid.png").c_str());
    IDirect3DTexture9* dropped = m_sprite->GetRecord(3)->texture;
    IDirect3DTexture9* kept = m_sprite->GetRecord(0)->texture;
    // The extra reference keeps the texture alive after shrinking, so the Release below can show
    // that the table let go of its own reference.
    dropped->AddRef();
    ASSERT_EQ(m_sprite->InitTextre(2), 1);
    EXPECT_EQ(dropped->Release(), 0u);  // ours was the last reference
    EXPECT_EQ(m_sprite->GetSlotCount(), 2);
    EXPECT_EQ(m_sprite->GetRecord(0)->texture, kept);
    // Slots past the new size have no record at all.
    EXPECT_EQ(m_sprite->GetRecord(3), nullptr);
    // Growing again keeps slot 0's texture and leaves the new slots empty.
    ASSERT_EQ(m_sprite->InitTextre(6), 1);
    EXPECT_EQ(m_sprite->GetRecord(0)->texture, kept);
    EXPECT_EQ(m_sprite->GetRecord(5)->texture, nullptr);
}

TEST_F(MirqSpriteTable, AlphaZeroDrawsNothingAndSetsNothing)
{
    m_sprite->InitTextre(2);
    m_sprite->InitVertexSprite(16);
    m_sprite->InitVertexBuffer(16);
    m_sprite->ReadGraphicEx(0, Picture("solid.png").c_str());
    IDirect3DTexture9* t = m_sprite->GetRecord(0)->texture;
    // 0x55 is written to two render states as a marker, so any state a draw sets shows up as a
    // change.
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0x55);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, 0x55);
    // Each draw uses blend preset 2 with alpha 0, and each returns 0.
    EXPECT_EQ(m_sprite->Draw(0, 0, 0, 1, 1, 0, 2, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_sprite->DrawRect(0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 2, 0, 0xFFFFFFFF, 0), 0);
    EXPECT_EQ(m_sprite->DrawRectUV(0, 0, 0, 1, 1, 0, 0, 1, 1, 2, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_sprite->DrawQuadUV(0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 2, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_sprite->DrawTexture(t, 8, 8, 0, 0, 1, 1, 0, 2, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_sprite->DrawTextureRect(t, 8, 8, 0, 0, 0, 0, 8, 8, 1, 1, 0, 2, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_sprite->DrawStrip(0, 4, kSquare, 0, 1, 2, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_sprite->DrawClosedStrip(0, 4, kSquare, 0, 0, 1, 1, 2, 0, 0xFFFFFFFF), 0);
    const float strip3d[9] = { 0, 0, 0, 0, 1, 0, 1, 0, 0 };
    EXPECT_EQ(m_sprite->DrawStrip3D(0, 3, strip3d, 0, 1, 2, 0, 0xFFFFFFFF), 0);
    // The markers survive, so the alpha-zero check comes before any preset is applied.
    EXPECT_EQ(RenderState(m_device, D3DRS_ALPHABLENDENABLE), 0x55u);
    EXPECT_EQ(RenderState(m_device, D3DRS_ZWRITEENABLE), 0x55u);
    EXPECT_EQ(m_sprite->GetQuadCount(), 0);
    EXPECT_EQ(m_sprite->Get3DQuadCount(), 0);

    // A glyph has no alpha test: it still sets the preset and draws.
    EXPECT_EQ(m_sprite->DrawChar(0, 0, 0, 1, 1, 0, 'a', 0xFFFFFFFF, 2, 0), 1);
    EXPECT_EQ(RenderState(m_device, D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(m_sprite->GetQuadCount(), 1);
}

TEST_F(MirqSpriteTable, DrawsPastTheFrameCapacityAreRefused)
{
    m_sprite->InitTextre(1);
    m_sprite->ReadGraphicEx(0, Picture("solid.png").c_str());
    // Two sprite quads per frame and eight plane vertices.
    m_sprite->InitVertexSprite(2);
    m_sprite->InitVertexPlane(8);
    // Draw and DrawChar count against the same quad total.
    EXPECT_EQ(m_sprite->Draw(0, 0, 0, 1, 1, 0, 0, 255, 0xFFFFFFFF), 1);
    EXPECT_EQ(m_sprite->DrawChar(0, 0, 0, 1, 1, 0, 'a', 0xFFFFFFFF, 0, 255), 1);
    EXPECT_EQ(m_sprite->GetQuadCount(), 2);
    EXPECT_EQ(m_sprite->Draw(0, 0, 0, 1, 1, 0, 0, 255, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_sprite->DrawChar(0, 0, 0, 1, 1, 0, 'a', 0xFFFFFFFF, 0, 255), 0);
    // DrawString still returns 1 although no glyph is added, as the unchanged count shows.
    EXPECT_EQ(m_sprite->DrawString(0, 0, 0, 1, 1, 0, "abc", 0xFFFFFFFF, 0, 255, 0, 0), 1);
    EXPECT_EQ(m_sprite->GetQuadCount(), 2);

    // Counts go back to zero for the strip checks.
    m_sprite->ResetDrawCount();
    // Eight vertices fit; a strip of nine does not, nor a closed strip of seven (nine vertices).
    float points[18] = {};
    // A closed strip of n points takes n + 2 vertices: 7 gives 9, which is one past the capacity
    // of 8.
    EXPECT_EQ(m_sprite->DrawStrip(0, 9, points, 0, 1, 0, 255, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_sprite->DrawClosedStrip(0, 7, points, 0, 0, 1, 1, 0, 255, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_sprite->DrawStrip(0, 8, points, 0, 1, 0, 255, 0xFFFFFFFF), 1);
    // After the reset, the eight strip vertices count as two quads.
    EXPECT_EQ(m_sprite->GetQuadCount(), 2);

    // The plane array holds eight outline vertices: a box takes five.
    EXPECT_EQ(m_sprite->DrawBox(0, 0, 1, 0, 1, 1, 0, 1, 0xFFFFFFFF, 0, 255), 1);
    // A second box would need 10 plane vertices. The closed line strip of three points needs 4
    // more, and 5 + 4 = 9 is over 8.
    EXPECT_EQ(m_sprite->DrawBox(0, 0, 1, 0, 1, 1, 0, 1, 0xFFFFFFFF, 0, 255), 0);
    EXPECT_EQ(m_sprite->DrawLineStrip(3, points, 0xFFFFFFFF, 0, 255), 0);
    EXPECT_EQ(m_sprite->GetPlaneCount(), 5);

    // Without any staging array nothing is drawn at all.
    CMirqSprite bare(nullptr, m_graphic);
    bare.InitTextre(1);
    bare.ReadGraphicEx(0, Picture("solid.png").c_str());
    EXPECT_EQ(bare.Draw(0, 0, 0, 1, 1, 0, 0, 255, 0xFFFFFFFF), 0);
    EXPECT_EQ(bare.DrawLineStrip(3, points, 0xFFFFFFFF, 0, 255), 0);
}

TEST_F(MirqSpriteTable, StripsWithTooFewPointsDrawNothing)
{
    m_sprite->InitTextre(1);
    m_sprite->ReadGraphicEx(0, Picture("solid.png").c_str());
    m_sprite->InitVertexSprite(16);
    m_sprite->InitVertexPlane(16);
    m_sprite->InitVertexBuffer(16);
    const float points[6] = { 0, 0, 10, 0, 10, 10 };
    // Fewer than three points, including zero and negative counts, draw nothing.
    for (int n : { 2, 1, 0, -1, -5 }) {
        SCOPED_TRACE(n);
        EXPECT_EQ(m_sprite->DrawStrip(0, n, points, 0, 1, 0, 255, 0xFFFFFFFF), 0);
        EXPECT_EQ(m_sprite->DrawClosedStrip(0, n, points, 0, 0, 1, 1, 0, 255, 0xFFFFFFFF), 0);
        EXPECT_EQ(m_sprite->DrawStrip3D(0, n, points, 0, 1, 0, 255, 0xFFFFFFFF), 0);
        EXPECT_EQ(m_sprite->DrawLineStrip(n, points, 0xFFFFFFFF, 0, 255), 0);
    }
    EXPECT_EQ(m_sprite->DrawStrip(0, 3, nullptr, 0, 1, 0, 255, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_sprite->DrawLineStrip(3, nullptr, 0xFFFFFFFF, 0, 255), 0);
    EXPECT_EQ(m_sprite->GetQuadCount(), 0);
    EXPECT_EQ(m_sprite->GetPlaneCount(), 0);
    EXPECT_EQ(m_sprite->Get3DQuadCount(), 0);
    // Three points make one triangle, and a closed outline of three segments.
    EXPECT_EQ(m_sprite->DrawStrip(0, 3, points, 0, 1, 0, 255, 0xFFFFFFFF), 1);
    EXPECT_EQ(m_sprite->DrawLineStrip(3, points, 0xFFFFFFFF, 0, 255), 1);
    EXPECT_EQ(m_sprite->GetPlaneCount(), 4);
}

TEST_F(MirqSpriteTable, Strip3DNeedsItsVertexBuffer)
{
    m_sprite->InitTextre(1);
    m_sprite->ReadGraphicEx(0, Picture("solid.png").c_str());
    m_sprite->InitVertexSprite(16);
    const float points[12] = { 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0 };
    D3DXMATRIX world;
    // A translation and a marker are set so the refused draw can be shown to leave both untouched.
    D3DXMatrixTranslation(&world, 1, 2, 3);
    m_device->SetTransform(D3DTS_WORLD, &world);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0x55);
    EXPECT_EQ(m_sprite->DrawStrip3D(0, 4, points, 0, 1, 1, 255, 0xFFFFFFFF), 0);
    D3DXMATRIX after;
    m_device->GetTransform(D3DTS_WORLD, &after);
    EXPECT_EQ(after, world);
    EXPECT_EQ(RenderState(m_device, D3DRS_ALPHABLENDENABLE), 0x55u);

    // With an eight-vertex buffer, a strip of four points fits twice.
    ASSERT_EQ(m_sprite->InitVertexBuffer(8), 1);
    EXPECT_EQ(m_sprite->DrawStrip3D(0, 4, points, 0, 1, 1, 255, 0xFFFFFFFF), 1);
    m_device->GetTransform(D3DTS_WORLD, &after);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // A drawn 3D strip leaves the world transform at identity.
    EXPECT_EQ(after, identity);
    EXPECT_EQ(m_sprite->Get3DQuadCount(), 1);
    EXPECT_EQ(m_sprite->DrawStrip3D(0, 4, points, 0, 1, 1, 255, 0xFFFFFFFF), 1);
    // The buffer holds eight vertices: a third strip of four does not fit.
    EXPECT_EQ(m_sprite->DrawStrip3D(0, 4, points, 0, 1, 1, 255, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_sprite->Get3DQuadCount(), 2);
}

TEST_F(MirqSpriteTable, StatesTheDrawsLeaveBehind)
{
    m_sprite->InitTextre(1);
    m_sprite->ReadGraphicEx(0, Picture("solid.png").c_str());
    m_sprite->InitVertexSprite(64);
    m_sprite->InitVertexPlane(16);
    IDirect3DTexture9* t = m_sprite->GetRecord(0)->texture;

    // A closed strip leaves the device culling counter-clockwise triangles.
    float ring[16];
    // Eight zigzag points: x runs from 100 to 170 in steps of 10, and y alternates between 100 and
    // 120.
    for (int j = 0; j < 8; ++j) {
        ring[j * 2] = 100.0f + 10.0f * j;
        ring[j * 2 + 1] = (j % 2) ? 120.0f : 100.0f;
    }
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_EQ(m_sprite->DrawClosedStrip(0, 8, ring, 0, 0, 1, 1, 1, 255, 0xFFFFFFFF), 1);
    EXPECT_EQ(RenderState(m_device, D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
    // A closed strip of 8 points gives 10 vertices, and 10 / 4 + 1 = 3 quads are counted.
    EXPECT_EQ(m_sprite->GetQuadCount(), (8 + 2) / 4 + 1);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    // Outlines put the solid fill back.
    EXPECT_EQ(m_sprite->DrawLineStrip(4, kSquare, 0xFFFFFFFF, 0, 255), 1);
    EXPECT_EQ(RenderState(m_device, D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID));

    // A white DrawTexture keeps a colour-factor preset; any other colour resets stage 0.
    m_graphic->SetColorFactorMode(MirqColorTextureFactor, 0xFF808080);
    EXPECT_EQ(m_sprite->DrawTexture(t, 8, 8, 50, 50, 1, 1, 0, 1, 255, 0xFFFFFFFF), 1);
    EXPECT_EQ(StageState(m_device, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_TFACTOR));
    EXPECT_EQ(m_sprite->DrawTextureRect(t, 8, 8, 50, 50, 0, 0, 8, 8, 1, 1, 0, 1, 255, 0xFFFFFFFF), 1);
    EXPECT_EQ(StageState(m_device, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_TFACTOR));
    // 0xFFFFFFFE is one step off white, and that alone resets stage 0 to the diffuse colour.
    EXPECT_EQ(m_sprite->DrawTexture(t, 8, 8, 50, 50, 1, 1, 0, 1, 255, 0xFFFFFFFE), 1);
    EXPECT_EQ(StageState(m_device, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
    // Draw keeps it; a glyph leaves stage 0 at texture times vertex colour.
    m_graphic->SetColorFactorMode(MirqColorTextureFactor, 0xFF808080);
    // Draw keeps the factor even with a non-white colour.
    EXPECT_EQ(m_sprite->Draw(0, 50, 50, 1, 1, 0, 1, 255, 0x80808080), 1);
    EXPECT_EQ(StageState(m_device, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_TFACTOR));
    EXPECT_EQ(m_sprite->DrawChar(0, 50, 50, 1, 1, 0, 'a', 0xFFFFFFFF, 1, 255), 1);
    EXPECT_EQ(StageState(m_device, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
    // A refused character sets the preset but draws nothing.
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    int before = m_sprite->GetQuadCount();
    EXPECT_EQ(m_sprite->DrawChar(0, 50, 50, 1, 1, 0, 127, 0xFFFFFFFF, 2, 255), 0);
    EXPECT_EQ(m_sprite->DrawChar(0, 50, 50, 1, 1, 0, '\x82', 0xFFFFFFFF, 2, 255), 0);
    EXPECT_EQ(RenderState(m_device, D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(m_sprite->GetQuadCount(), before);
}

TEST_F(MirqSpriteTable, HalfTexelInsetFollowsTheSwitch)
{
    m_sprite->InitTextre(1);
    m_sprite->ReadGraphicEx(0, Picture("solid.png").c_str());
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    // The switch is off by default, so the coordinates come back unchanged.
    EXPECT_EQ(m_sprite->InsetHalfTexel(0, &u0, &v0, &u1, &v1), 1);
    EXPECT_EQ(u0, 0.0f);  // off from the start
    EXPECT_EQ(v1, 1.0f);
    m_graphic->SetHalfTexel(1);
    EXPECT_EQ(m_sprite->InsetHalfTexel(0, &u0, &v0, &u1, &v1), 1);
    // The switch is turned off at once so later tests sharing the device see the default.
    m_graphic->SetHalfTexel(0);
    // Half a texel of the 100 × 50 picture is 0.5 / 100 = 0.005 in u and 0.5 / 50 = 0.01 in v. The
    // far edges move in by the same amounts, to 0.995 and 0.99.
    EXPECT_FLOAT_EQ(u0, 0.005f);
    EXPECT_FLOAT_EQ(v0, 0.01f);
    EXPECT_FLOAT_EQ(u1, 0.995f);
    EXPECT_FLOAT_EQ(v1, 0.99f);
}

TEST_F(MirqSpriteTable, TextWithoutAWindowDoesNotWrap)
{
    CMirqSprite effects(nullptr, m_graphic);
    effects.InitTextre(1);
    effects.InitVertexSprite(64);
    effects.ReadGraphicEx(0, Picture("font.png").c_str());
    // Clearing to black makes every unlit pixel read as 0.
    m_graphic->RenderClear(0xFF000000, 1.0f, 0);
    // The 36 characters are spaced 40 apart from x 20: 's' at index 18 lands at 740, and 't' at
    // 780.
    EXPECT_EQ(effects.DrawString(0, 20, 20, 1, 1, 0, "abcdefghijklmnopqrstuvwxyz0123456789", 0xFFFFFFFF, 1, 255,
                                 40, 0),
              1);
    // One quad per character.
    EXPECT_EQ(effects.GetQuadCount(), 36);
    // The pass is ended so the target can be read, then begun again so TearDown's RenderEnd stays
    // paired.
    m_graphic->RenderEnd();
    Picture32 frame = ReadTarget(m_device);
    ASSERT_EQ(m_graphic->RenderBegin(), 1);
    // An 800-wide window would wrap after 's' (x 740); here 't' stays on the first line,
    // and the second line (y 36, 16-pixel glyphs) stays empty.
    EXPECT_FALSE(ColorNear(frame.At(780, 20), 0));
    int lit = 0;
    // A second line would sit at y 36 (20 plus 16-pixel glyphs); a scan of the whole row finds
    // nothing lit.
    for (int x = 0; x < kWidth; ++x) {
        lit += !ColorNear(frame.At(x, 36), 0);
    }
    EXPECT_EQ(lit, 0);
}

TEST_F(MirqSpriteTable, CreateFontMakesAFontForTheCaller)
{
    m_sprite->InitTextre(1);
    ID3DXFont* font = nullptr;
    EXPECT_EQ(m_sprite->CreateFont("しねきゃぷしょん", 9, 12, &font), 1);
    ASSERT_NE(font, nullptr);
    D3DXFONT_DESCW desc;
    font->GetDescW(&desc);
    EXPECT_EQ(desc.Height, 12);
    EXPECT_EQ(desc.Width, 9u);
    EXPECT_EQ(desc.CharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(desc.PitchAndFamily, FIXED_PITCH);
    // The face name is compared as a wide string written out in escapes.
    EXPECT_EQ(std::wstring(desc.FaceName), L"\u3057\u306d\u304d\u3083\u3077\u3057\u3087\u3093");
    font->Release();
    // A null output pointer returns 0.
    EXPECT_EQ(m_sprite->CreateFont("x", 9, 12, nullptr), 0);
}

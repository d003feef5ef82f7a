// Device states of the presets, render targets, projection, conversion and screenshots.
#include "GraphicTestSupport.h"

#include <cstring>

using namespace zvgfx;

namespace {

const DWORD U = 0xDEADBEEF;  // the state keeps its value from before

// One device state to check: stage selects texture stage 0 or a render state, before is the value
// written before each case, and name labels a failure.
struct RenderStateCheck {
    bool stage;
    DWORD state;
    DWORD before;
    const char* name;
};

// Values that no preset writes, set before every case.
const RenderStateCheck kBlendStates[] = {
    { false, D3DRS_ZWRITEENABLE, 0x55, "ZWRITEENABLE" },
    { false, D3DRS_ALPHABLENDENABLE, 0x55, "ALPHABLENDENABLE" },
    { false, D3DRS_TEXTUREFACTOR, 0x12345678, "TEXTUREFACTOR" },
    { true, D3DTSS_ALPHAOP, D3DTOP_SUBTRACT, "ALPHAOP" },
    { true, D3DTSS_ALPHAARG1, D3DTA_SPECULAR, "ALPHAARG1" },
    { true, D3DTSS_ALPHAARG2, D3DTA_SPECULAR, "ALPHAARG2" },
    { false, D3DRS_BLENDOP, D3DBLENDOP_MAX, "BLENDOP" },
    { false, D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR, "SRCBLEND" },
    { false, D3DRS_DESTBLEND, D3DBLEND_DESTALPHA, "DESTBLEND" },
};

// Stage states are always written to stage 0.
void SetState(IDirect3DDevice9* device, const RenderStateCheck& s, DWORD value)
{
    if (s.stage) {
        device->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), value);
    } else {
        device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), value);
    }
}

DWORD GetState(IDirect3DDevice9* device, const RenderStateCheck& s)
{
    return s.stage ? StageState(device, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state))
                   : RenderState(device, static_cast<D3DRENDERSTATETYPE>(s.state));
}

// Both arrays are tied to the same length N, so a table row with the wrong number of values does
// not compile.
template <size_t N>
void ExpectStates(IDirect3DDevice9* device, const RenderStateCheck (&checks)[N], const DWORD (&expected)[N],
                  int preset)
{
    for (size_t i = 0; i < N; ++i) {
        // U is swapped for the check's before value, so a row can mean "left untouched" without
        // repeating that value.
        DWORD want = expected[i] == U ? checks[i].before : expected[i];
        EXPECT_EQ(GetState(device, checks[i]), want) << "preset " << preset << " " << checks[i].name;
    }
}

// Every test uses the one shared device, so each test sets the states it reads before reading
// them.
class MirqGraphicDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_graphic = SharedDevice().graphic;
        m_log = OpenTestLog();
        // The folder is the log path up to its last '/'; if there is no '/', rfind gives npos and
        // the whole path is kept.
        m_dir = m_log.substr(0, m_log.rfind('/'));
        ASSERT_NE(m_graphic->GetDevice(), nullptr);
        m_device = m_graphic->GetDevice();
    }

    std::string m_log;
    std::string m_dir;
    CMirqGraphic* m_graphic = nullptr;
    IDirect3DDevice9* m_device = nullptr;
};

} // namespace

TEST_F(MirqGraphicDevice, EveryBlendPresetSetsExactlyItsStates)
{
    // Short names keep each table row on one line.
    const DWORD T = TRUE, F = FALSE, M = D3DTOP_MODULATE, X = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, C = D3DTA_TFACTOR;
    const DWORD ADD = D3DBLENDOP_ADD, REV = D3DBLENDOP_REVSUBTRACT;
    const DWORD SA = D3DBLEND_SRCALPHA, ISA = D3DBLEND_INVSRCALPHA, ONE = D3DBLEND_ONE, ZERO = D3DBLEND_ZERO;
    const DWORD ISC = D3DBLEND_INVSRCCOLOR, DC = D3DBLEND_DESTCOLOR;
    // For presets 4, 6 and 7 the factor carries only the low byte of alpha, moved into its alpha
    // byte: 0xA1B2C3D4 becomes 0xD4000000, while presets 9 and 10 write alpha whole.
    const uint32_t alpha = 0xA1B2C3D4;
    const DWORD A24 = 0xD4000000;  // the alpha's low byte in the factor's alpha byte
    struct Case {
        int preset;
        DWORD expected[9];  // in the order of kBlendStates
    };
    // Preset 0 and every value it does not list only switch Z writing on and alpha blending off,
    // and 255 (-1) changes nothing.
    const Case cases[] = {
        { 0, { T, F, U, U, U, U, U, U, U } },
        { 1, { T, T, U, M, X, D, ADD, SA, ISA } },
        { 2, { F, T, U, M, X, D, ADD, ONE, ONE } },
        { 3, { F, T, U, M, X, D, REV, SA, ONE } },
        { 4, { F, T, A24, M, X, C, ADD, SA, ONE } },
        { 5, { F, T, U, M, X, D, ADD, ONE, ISA } },
        { 6, { F, T, A24, M, X, C, ADD, ONE, ISA } },
        { 7, { F, T, A24, M, X, C, ADD, SA, ISA } },
        { 8, { F, T, U, M, X, D, ADD, ZERO, ISC } },
        { 9, { F, T, alpha, M, X, D, ADD, ZERO, ISC } },
        { 10, { F, T, alpha, M, X, D, ADD, SA, DC } },
        { 11, { T, F, U, U, U, U, U, U, U } },   // not listed: as 0
        { 128, { T, F, U, U, U, U, U, U, U } },  // read as signed: -128
        { 254, { T, F, U, U, U, U, U, U, U } },
        { 255, { U, U, U, U, U, U, U, U, U } },  // -1: nothing changes
    };
    // All nine states are reset before each case, so a value left over from the previous preset
    // cannot pass as untouched.
    for (const Case& c : cases) {
        for (const RenderStateCheck& s : kBlendStates) {
            SetState(m_device, s, s.before);
        }
        // Every preset returns 1, including those that change nothing.
        EXPECT_EQ(m_graphic->SetBlendMode(static_cast<uint8_t>(c.preset), alpha), 1);
        ExpectStates(m_device, kBlendStates, c.expected, c.preset);
    }
}

TEST_F(MirqGraphicDevice, EveryColorFactorPresetSetsExactlyItsStates)
{
    const RenderStateCheck checks[] = {
        { false, D3DRS_TEXTUREFACTOR, 0x12345678, "TEXTUREFACTOR" },
        { true, D3DTSS_COLOROP, D3DTOP_SUBTRACT, "COLOROP" },
        { true, D3DTSS_COLORARG1, D3DTA_SPECULAR, "COLORARG1" },
        { true, D3DTSS_COLORARG2, D3DTA_SPECULAR, "COLORARG2" },
    };
    const DWORD M = D3DTOP_MODULATE, X = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, C = D3DTA_TFACTOR;
    const DWORD factor = 0x80402010;
    struct Case {
        int preset;
        DWORD expected[4];
    };
    // Preset 1 uses the factor as the second colour argument and preset 2 as both arguments, while
    // 3 and 255 leave all four states as they were.
    const Case cases[] = {
        { 0, { U, M, X, D } },
        { 1, { factor, M, X, C } },
        { 2, { factor, M, C, C } },
        { 3, { U, U, U, U } },
        { 255, { U, U, U, U } },
    };
    for (const Case& c : cases) {
        for (const RenderStateCheck& s : checks) {
            SetState(m_device, s, s.before);
        }
        // Every preset returns 1 here as well.
        EXPECT_EQ(m_graphic->SetColorFactorMode(static_cast<uint8_t>(c.preset), factor), 1);
        ExpectStates(m_device, checks, c.expected, c.preset);
    }
}

TEST_F(MirqGraphicDevice, ProjectionIsStoredAndSetOnTheDevice)
{
    // Exact equality holds because the test builds its matrix with the same D3DX call and the same
    // arguments.
    EXPECT_EQ(m_graphic->SetProjection(D3DX_PI / 4, 800.0f / 600.0f, 1.0f, 1000.0f), D3D_OK);
    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, D3DX_PI / 4, 800.0f / 600.0f, 1.0f, 1000.0f);
    D3DXMATRIX onDevice;
    m_device->GetTransform(D3DTS_PROJECTION, &onDevice);
    EXPECT_EQ(onDevice, expected);
    EXPECT_EQ(*m_graphic->GetProjectionMatrix(), expected);
}

// The camera looks down from (0, 50, -50) at the origin, so the origin maps to the middle of the
// 800 × 600 viewport at (400, 300).
TEST_F(MirqGraphicDevice, ConversionUsesTheDeviceViewport)
{
    m_graphic->SetProjection(D3DX_PI / 4, 800.0f / 600.0f, 1.0f, 1000.0f);
    D3DXVECTOR3 eye(0, 50, -50), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXVECTOR2 screen(-1, -1);
    EXPECT_EQ(m_graphic->WorldToScreen(&screen, &at, &view), 1);
    EXPECT_NEAR(screen.x, 400.0f, 1e-2f);
    EXPECT_NEAR(screen.y, 300.0f, 1e-2f);
    D3DXVECTOR3 ground(-1, -1, -1);
    // Unprojecting that middle point lands back on the ground plane, and y gets the tightest
    // tolerance because the answer lies on y = 0.
    EXPECT_EQ(m_graphic->ScreenToWorld(&ground, 400.0f, 300.0f, &view, &eye), 1);
    EXPECT_NEAR(ground.x, 0.0f, 1e-2f);
    EXPECT_NEAR(ground.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ground.z, 0.0f, 1e-2f);
}

TEST_F(MirqGraphicDevice, RenderTargetsAreMadeAndBound)
{
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* surface = nullptr;
    // Width or height below 1: the viewport's size.
    ASSERT_EQ(m_graphic->CreateRenderTarget(&texture, &surface, 0, 10), 1);
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 800u);
    EXPECT_EQ(desc.Height, 600u);
    EXPECT_EQ(desc.Format, m_graphic->GetBackBufferFormat());
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    // A successful creation writes exactly one log line, carrying its code.
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00020107));

    // Binding a null surface rebinds the back buffer, as the following checks show.
    EXPECT_EQ(m_graphic->SetRenderTarget(0, surface), 1);
    IDirect3DSurface9* bound = nullptr;
    m_device->GetRenderTarget(0, &bound);
    EXPECT_EQ(bound, surface);
    // GetRenderTarget adds a reference, and releasing it keeps the reference counts as they were
    // before the test.
    bound->Release();
    EXPECT_EQ(m_graphic->SetRenderTarget(0, nullptr), 1);
    m_device->GetRenderTarget(0, &bound);
    EXPECT_EQ(bound, m_graphic->GetBackBuffer());
    bound->Release();
    surface->Release();
    texture->Release();

    ASSERT_EQ(m_graphic->CreateRenderTarget(&texture, &surface, 64, 32), 1);
    surface->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    surface->Release();
    texture->Release();
}

namespace {

// Reads the pixel data of an uncompressed BMP with 24 or more bits per pixel: At returns the pixel
// at (x, y) as 0xRRGGBB.
struct Bitmap {
    int width = 0;
    int height = 0;  // as stored: positive for bottom-up rows
    int bits = 0;
    std::string data;
    uint32_t offset = 0;

    uint32_t At(int x, int y) const
    {
        int bytes = bits / 8;
        // Each row is padded to a multiple of 4 bytes: 3 px at 24 bits take 9 bytes, which pad to
        // 12, while 800 px take 2400, which needs no padding.
        int pitch = (width * bytes + 3) & ~3;
        // With a positive height the rows are stored bottom-up, so y = 0 is the last stored row.
        int row = height > 0 ? height - 1 - y : y;
        const unsigned char* p =
            reinterpret_cast<const unsigned char*>(data.data()) + offset + static_cast<size_t>(row) * pitch + x * bytes;
        // The bytes are stored as blue, green, red, and are put back in RGB order here.
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
};

// Fields are read at the standard BMP header offsets: data offset at 10, width at 18, height at 22
// and bit count at 28.
Bitmap ReadBitmap(const std::string& path)
{
    Bitmap b;
    b.data = zvtest::ReadFile(path);
    // A file shorter than the 54-byte header, or one without the BM signature, returns zero sizes,
    // so the caller's ASSERTs fail before any pixel is read.
    if (b.data.size() < 54 || b.data.compare(0, 2, "BM") != 0) {
        return b;
    }
    int16_t bits;
    int32_t width, height;
    std::memcpy(&b.offset, &b.data[10], 4);
    std::memcpy(&width, &b.data[18], 4);
    std::memcpy(&height, &b.data[22], 4);
    std::memcpy(&bits, &b.data[28], 2);
    b.width = width;
    b.height = height;
    b.bits = bits;
    return b;
}

} // namespace

TEST_F(MirqGraphicDevice, ScreenshotSavesThePresentedClientArea)
{
    ASSERT_EQ(m_graphic->RenderBegin(), 1);
    // Three areas are painted: the whole target, the left half from x 0 to 399, and the single
    // pixel (0, 0), and the checks test each one at its edges.
    m_graphic->RenderClear(0xFF2040C0, 1.0f, 0);
    D3DRECT left = { 0, 0, 400, 600 };
    m_device->Clear(1, &left, D3DCLEAR_TARGET, 0xFFE01008, 1.0f, 0);
    D3DRECT corner = { 0, 0, 1, 1 };
    m_device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    m_graphic->RenderEnd();
    m_graphic->RenderPresent();

    std::string dir = m_dir;
    std::string path = dir + "\\shot.bmp";
    EXPECT_EQ(m_graphic->GetScreenShot(path.c_str(), MirqScreenShotBmp), 1);
    Bitmap b = ReadBitmap(path);
    ASSERT_EQ(b.width, 800);
    ASSERT_EQ(std::abs(b.height), 600);
    ASSERT_GE(b.bits, 24);
    EXPECT_EQ(b.At(0, 0), 0x00FF00u);
    EXPECT_EQ(b.At(1, 0), 0xE01008u);
    EXPECT_EQ(b.At(399, 599), 0xE01008u);
    EXPECT_EQ(b.At(400, 0), 0x2040C0u);
    EXPECT_EQ(b.At(799, 599), 0x2040C0u);
    // A saved screenshot logs one line that carries the path.
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00020106, path.c_str()));

    // Other formats by their number.
    std::string png = dir + "\\shot.png";
    EXPECT_EQ(m_graphic->GetScreenShot(png.c_str(), MirqScreenShotPng), 1);
    // A PNG file begins with one byte followed by the letters "PNG".
    EXPECT_EQ(zvtest::ReadFile(png).substr(1, 3), "PNG");
}

TEST_F(MirqGraphicDevice, FailedScreenshotIsLoggedAndReturnsZero)
{
    // The folder "missing" is never created, so the save cannot succeed.
    std::string path = m_dir + "\\missing\\shot.bmp";
    EXPECT_EQ(m_graphic->GetScreenShot(path.c_str(), MirqScreenShotBmp), 0);
    EXPECT_FALSE(zvtest::FileExists(path));
    // A failed save logs the path under a code of its own.
    EXPECT_EQ(zvtest::ReadFile(m_log, false), Line(0x00020006, path.c_str()));
}

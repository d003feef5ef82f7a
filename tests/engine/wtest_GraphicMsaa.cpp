// A multisampled device: the level chosen, and a screenshot resolved through a plain target.
#include "GraphicTestSupport.h"

#include <cstring>

using namespace zvgfx;

TEST(MirqGraphicMsaa, FourSamplesAndAResolvedScreenshot)
{
    std::string log = OpenTestLog();
    CMirqWindowBase window;
    window.SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
    ASSERT_EQ(window.CreateMainWindow("MirqGraphicMsaaTest", "msaa test", kWidth, kHeight, 101), 0);
    CMirqGraphic graphic(&window);
    // A device of its own is made that asks for 4 samples, and the ASSERT stops the test where the
    // adapter cannot give them.
    ASSERT_EQ(graphic.Initialize(0, 4, &window, false), 1);
    const D3DPRESENT_PARAMETERS* p = graphic.GetPresentParameters();
    ASSERT_EQ(p->MultiSampleType, D3DMULTISAMPLE_4_SAMPLES) << "no 4-sample support here";
    EXPECT_EQ(p->SwapEffect, D3DSWAPEFFECT_DISCARD);
    std::string expected = Line(0x00020110, "MSAAx4") + Line(0x00020110, "MSAAx4") + Line(0x00020101) +
                           Line(0x00020102) + Line(0x00020104);
    EXPECT_EQ(zvtest::ReadFile(log, false), expected);

    IDirect3DDevice9* device = graphic.GetDevice();
    ASSERT_EQ(graphic.RenderBegin(), 1);
    graphic.RenderClear(0xFF2040C0, 1.0f, 0);
    D3DRECT left = { 0, 0, 400, 600 };
    device->Clear(1, &left, D3DCLEAR_TARGET, 0xFFE01008, 1.0f, 0);
    graphic.RenderEnd();

    // The backbuffer is multisampled, so the saved pixels must be resolved into a plain target
    // before they are written.
    std::string path = log.substr(0, log.rfind('/')) + "\\shot.bmp";
    EXPECT_EQ(graphic.GetScreenShot(path.c_str(), MirqScreenShotBmp), 1);
    std::string bmp = zvtest::ReadFile(path);
    ASSERT_GE(bmp.size(), 54u);
    int32_t width, height;
    int16_t bits;
    uint32_t offset;
    // These are the same BMP header offsets as before: data offset, width, height and bit count.
    std::memcpy(&offset, &bmp[10], 4);
    std::memcpy(&width, &bmp[18], 4);
    std::memcpy(&height, &bmp[22], 4);
    std::memcpy(&bits, &bmp[28], 2);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(std::abs(height), 600);
    ASSERT_GE(bits, 24);
    int bytes = bits / 8;
    // Rows are padded to 4 bytes, and with a positive height row 0 is stored last, so y becomes
    // 599 - y.
    size_t pitch = (800 * bytes + 3) & ~3;
    auto at = [&](int x, int y) {
        int row = height > 0 ? 599 - y : y;
        const unsigned char* q = reinterpret_cast<const unsigned char*>(bmp.data()) + offset + row * pitch + x * bytes;
        return (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
    };
    // (10, 10) lies in the left half and (790, 590) in the part cleared only by RenderClear.
    EXPECT_EQ(at(10, 10), 0xE01008u);
    EXPECT_EQ(at(790, 590), 0x2040C0u);
    // The device is released before its window is destroyed.
    graphic.Release();
    DestroyWindow(window.GetWindow());
}

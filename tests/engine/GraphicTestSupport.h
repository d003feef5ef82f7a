// The window, device and read-back helpers of the graphics tests: one 800 × 600 window
// and one windowed device without multisampling per test process.
#pragma once
#include "MirqGraphic.h"
#include "MirqLog.h"
#include "MirqSprite.h"
#include "MirqWindowBase.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace zvgfx {

const int kWidth = 800;
const int kHeight = 600;

inline std::string Picture(const char* name)
{
#ifdef ZV_GFX_PICTURES
    return std::string(ZV_GFX_PICTURES) + "/" + name;
#else
    return name;
#endif
}

// Opens the log of the running test in a fresh folder; returns its path.
inline std::string OpenTestLog()
{
    std::string path = zvtest::FreshDir() + "/test.log";
    MirqLogOpen(path.c_str(), 0);
    return path;
}

// The lines a code writes, as the log holds them.
inline std::string Line(int32_t code, const void* argument = nullptr)
{
    return MirqLogFormatCode(code, nullptr, argument) + "\n";
}

inline std::string LineInt(int32_t code, int32_t value)
{
    return Line(code, &value);
}

// The shared window and device, made on first use and kept for the process.
struct Device {
    CMirqWindowBase window;
    CMirqGraphic* graphic = nullptr;

    IDirect3DDevice9* D3D() const { return graphic->GetDevice(); }
};

// Frees the device and window before the process ends: a process that exits with a
// live device can crash in the display driver's teardown.
class DeviceRelease : public ::testing::Environment {
public:
    explicit DeviceRelease(Device* device) : m_device(device) {}
    void TearDown() override
    {
        delete m_device->graphic;
        m_device->graphic = nullptr;
        DestroyWindow(m_device->window.GetWindow());
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
    }

private:
    Device* m_device;
};

// A window of the given client size and its device, released when the tests end.
inline Device* CreateDevice(const char* className, int width, int height)
{
    Device* device = new Device;
    device->window.SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
    device->window.CreateMainWindow(className, "graphic test", width, height, 101);
    ShowWindow(device->window.GetWindow(), SW_SHOWNORMAL);
    device->graphic = new CMirqGraphic(&device->window);
    device->graphic->Initialize(0, 0, &device->window, false);
    ::testing::AddGlobalTestEnvironment(new DeviceRelease(device));
    return device;
}

inline Device& SharedDevice()
{
    static Device* device = CreateDevice("MirqGraphicTest", kWidth, kHeight);
    return *device;
}

// Pixels of a render target, 0xAARRGGBB, row by row.
struct Picture32 {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0x00FFFFFF; }
};

inline Picture32 ReadSurface(IDirect3DDevice9* device, IDirect3DSurface9* target)
{
    Picture32 picture;
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                   nullptr))) {
        return picture;
    }
    if (SUCCEEDED(device->GetRenderTargetData(target, copy))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            picture.width = desc.Width;
            picture.height = desc.Height;
            picture.pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(locked.pBits) +
                                                                    y * locked.Pitch);
                for (UINT x = 0; x < desc.Width; ++x) {
                    picture.pixels[y * desc.Width + x] = row[x];
                }
            }
            copy->UnlockRect();
        }
    }
    copy->Release();
    return picture;
}

// Render target 0 as drawn so far.
inline Picture32 ReadTarget(IDirect3DDevice9* device)
{
    IDirect3DSurface9* target = nullptr;
    device->GetRenderTarget(0, &target);
    Picture32 picture = ReadSurface(device, target);
    target->Release();
    return picture;
}

// Each of red, green and blue within tolerance.
inline ::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tolerance = 3)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = (actual >> shift) & 0xFF;
        int e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof(text), "%06X, expected %06X", actual & 0xFFFFFF, expected & 0xFFFFFF);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// A sprite on the shared device with the named pictures in its first slots, and frames
// drawn with it and read back: the fixture of the sprite draw and text tests.
class SpriteTest : public ::testing::Test {
protected:
    void OpenSprite(int spriteVertices, int planeVertices, std::initializer_list<const char*> pictures)
    {
        m_graphic = SharedDevice().graphic;
        ASSERT_NE(m_graphic->GetDevice(), nullptr);
        m_log = OpenTestLog();
        m_sprite = new CMirqSprite(&SharedDevice().window, m_graphic);
        m_sprite->InitTextre(4);
        m_sprite->InitVertexSprite(spriteVertices);
        if (planeVertices > 0) {
            m_sprite->InitVertexPlane(planeVertices);
        }
        int slot = 0;
        for (const char* name : pictures) {
            ASSERT_EQ(m_sprite->ReadGraphicEx(slot++, Picture(name).c_str()), 1) << name;
        }
    }

    void TearDown() override
    {
        delete m_sprite;
        m_sprite = nullptr;
    }

    // Clears to the background, runs the draws, and reads the target back.
    template <class F>
    Picture32 Frame(D3DCOLOR background, F draws)
    {
        m_graphic->RenderBegin();
        m_graphic->RenderClear(background, 1.0f, 0);
        draws();
        m_graphic->RenderEnd();
        return ReadTarget(m_graphic->GetDevice());
    }

    template <class F>
    Picture32 Frame(F draws)
    {
        return Frame(0xFF000000, draws);
    }

    CMirqGraphic* m_graphic = nullptr;
    CMirqSprite* m_sprite = nullptr;
    std::string m_log;
};

inline DWORD RenderState(IDirect3DDevice9* device, D3DRENDERSTATETYPE state)
{
    DWORD value = 0;
    device->GetRenderState(state, &value);
    return value;
}

inline DWORD StageState(IDirect3DDevice9* device, D3DTEXTURESTAGESTATETYPE state)
{
    DWORD value = 0;
    device->GetTextureStageState(0, state, &value);
    return value;
}

} // namespace zvgfx

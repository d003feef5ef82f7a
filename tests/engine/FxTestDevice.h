// One small window and device per test process, and the read-back helpers of the
// model, line-model and effect drawing tests.
#pragma once
#include "MirqGraphic.h"
#include "MirqWindowBase.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zvfx {

const int kSide = 128;
const D3DCOLOR kClear = 0xFF404040;

// One window and device for the test process.
struct Device {
    CMirqWindowBase window;
    CMirqGraphic* graphic = nullptr;

    Device()
    {
        window.SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        window.CreateMainWindow("ZvFxTest", "fx test", kSide, kSide, 0);
        graphic = new CMirqGraphic(&window);
        if (graphic->Initialize(0, 0, &window, false) != 1) {
            delete graphic;
            graphic = nullptr;
        }
    }
    IDirect3DDevice9* D3D() const { return graphic->GetDevice(); }
};

inline Device& TheDevice()
{
    static Device device;
    return device;
}

// A camera 5 units in front of the origin, looking along +z.
inline void SetCamera(IDirect3DDevice9* d)
{
    D3DXMATRIX view;
    D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    d->SetTransform(D3DTS_VIEW, &view);
    TheDevice().graphic->SetProjection(D3DX_PI / 4, 1.0f, 0.1f, 100.0f);
}

inline std::vector<D3DCOLOR> ReadBack(IDirect3DDevice9* d)
{
    std::vector<D3DCOLOR> pixels;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    d->GetRenderTarget(0, &target);
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    if (SUCCEEDED(d->GetRenderTargetData(target, copy))) {
        D3DLOCKED_RECT r;
        copy->LockRect(&r, nullptr, D3DLOCK_READONLY);
        for (UINT y = 0; y < desc.Height; ++y) {
            const D3DCOLOR* row = reinterpret_cast<const D3DCOLOR*>(static_cast<const char*>(r.pBits) + y * r.Pitch);
            pixels.insert(pixels.end(), row, row + desc.Width);
        }
        copy->UnlockRect();
    }
    copy->Release();
    target->Release();
    return pixels;
}

// Runs the draw once on a cleared frame, seen by the test camera, and reads the frame back.
template <typename Draw>
std::vector<D3DCOLOR> DrawFrame(Draw draw, bool lighting)
{
    IDirect3DDevice9* d = TheDevice().D3D();
    TheDevice().graphic->RenderClear(kClear, 1.0f, 0);
    TheDevice().graphic->RenderBegin();
    SetCamera(d);
    d->SetRenderState(D3DRS_LIGHTING, lighting ? TRUE : FALSE);
    d->SetRenderState(D3DRS_AMBIENT, 0);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    draw();
    TheDevice().graphic->RenderEnd();
    return ReadBack(d);
}

inline D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, int x, int y)
{
    return pixels[y * kSide + x] & 0x00FFFFFF;
}

// A solid 24-bit bitmap for a material's texture.
inline void WriteBitmap(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    const int side = 8;
    std::string bytes(54 + side * side * 3, '\0');
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    bytes[26] = 1;
    bytes[28] = 24;
    for (int i = 0; i < side * side; ++i) {
        bytes[54 + i * 3] = static_cast<char>(b);
        bytes[54 + i * 3 + 1] = static_cast<char>(g);
        bytes[54 + i * 3 + 2] = static_cast<char>(r);
    }
    zvtest::WriteFile(path, bytes);
}

} // namespace zvfx

// The camera, frame and bitmap helpers of the model, line-model and effect drawing
// tests, on one small window and device per test process.
#pragma once
#include "GraphicTestSupport.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace zvfx {

const int kSide = 128;
const D3DCOLOR kClear = 0xFF404040;

// One small window and device for the test process.
inline zvgfx::Device& TheDevice()
{
    static zvgfx::Device* device = zvgfx::CreateDevice("ZvFxTest", kSide, kSide);
    return *device;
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

// Runs the draw once on a cleared frame, seen by the test camera, and reads the frame back.
template <typename Draw>
zvgfx::Picture32 DrawFrame(Draw draw, bool lighting)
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
    return zvgfx::ReadTarget(d);
}

inline D3DCOLOR At(const zvgfx::Picture32& frame, int x, int y)
{
    return frame.At(x, y);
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

// The Direct3D 9 object and the one rendering device: creation with its fallbacks,
// the frame's scene calls, render targets, screenshots, the blend and colour-factor
// presets behind every 2D draw, the projection and screen/world conversion.
#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <cstdint>

class CMirqWindowBase;

// Argument of SetBlendMode, read as a signed 8-bit value: every value not listed acts as 0.
enum MirqBlendMode : uint8_t {
    MirqBlendOpaque = 0,
    MirqBlendAlpha = 1,
    MirqBlendAdd = 2,
    MirqBlendRevSubtract = 3,
    MirqBlendAddConstAlpha = 4,
    MirqBlendPremultiplied = 5,
    MirqBlendPremultipliedConstAlpha = 6,
    MirqBlendAlphaConstAlpha = 7,
    MirqBlendInvColor = 8,
    MirqBlendInvColorFactor = 9,
    MirqBlendDestColorFactor = 10,
    MirqBlendKeep = 255,  // leaves the device as it is
};

// Argument of SetColorFactorMode: what texture stage 0's colour is made of.
enum MirqColorFactorMode : uint8_t {
    MirqColorTextureDiffuse = 0,  // texture colour times vertex colour
    MirqColorTextureFactor = 1,   // texture colour times the factor colour
    MirqColorFactorOnly = 2,      // the factor colour times itself, the texture ignored
};

// Argument of GetScreenShot; any other value writes a bitmap.
enum MirqScreenShotFormat : uint8_t {
    MirqScreenShotBmp = 1,
    MirqScreenShotPng = 2,
    MirqScreenShotJpg = 3,
};

// Releases a COM interface the caller holds and clears the pointer.
template <class T>
void MirqReleaseInterface(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

const float MIRQ_LEVEL_PLANE_Z = 100.0f;  // ScreenToWorld's plane for a level ray

// WorldToScreen with a given viewport: identity world, the given projection and view.
void MirqProjectToScreen(D3DXVECTOR2* out, const D3DXVECTOR3* point, const D3DVIEWPORT9* viewport,
                         const D3DXMATRIX* projection, const D3DXMATRIX* view);
// ScreenToWorld with a given viewport: the point under (x, y) on the ground plane y = 0,
// or on the plane z = 100 when the ray from the eye is level. A line parallel to the
// plane gives (0, 0, 0).
void MirqUnprojectToPlane(D3DXVECTOR3* out, float x, float y, const D3DVIEWPORT9* viewport,
                          const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXVECTOR3* eye);

class CMirqGraphic {
public:
    explicit CMirqGraphic(CMirqWindowBase* window);
    ~CMirqGraphic();

    int Initialize(uint8_t screenMode, int fsaa, CMirqWindowBase* window, bool use16Bit);
    int InitDX(uint8_t screenMode, int fsaa, HWND window, int width, int height, D3DFORMAT format);
    void SetFSAA(D3DPRESENT_PARAMETERS* params, int samples);
    int Release();

    int RenderBegin();
    int RenderClear(D3DCOLOR color, float z, DWORD stencil);
    int RenderEnd();
    int RenderPresent();

    int SetRenderTarget(DWORD index, IDirect3DSurface9* surface);
    int CreateRenderTarget(IDirect3DTexture9** texture, IDirect3DSurface9** surface, int width, int height);
    int GetScreenShot(const char* file, uint8_t format);

    HRESULT SetProjection(float fov, float aspect, float zNear, float zFar);
    D3DXMATRIX* GetProjectionMatrix() { return &m_projection; }
    D3DFORMAT GetBackBufferFormat() const { return m_backBufferFormat; }

    int SetBlendMode(uint8_t mode, uint32_t alpha);            // MirqBlendMode
    int SetColorFactorMode(uint8_t mode, D3DCOLOR factor);     // MirqColorFactorMode

    int WorldToScreen(D3DXVECTOR2* out, const D3DXVECTOR3* point, const D3DXMATRIX* view);
    int ScreenToWorld(D3DXVECTOR3* out, float x, float y, const D3DXMATRIX* view, const D3DXVECTOR3* eye);

    IDirect3D9* GetD3D() const { return m_d3d; }
    IDirect3DDevice9* GetDevice() const { return m_device; }
    IDirect3DSurface9* GetBackBuffer() const { return m_backBuffer; }
    const D3DPRESENT_PARAMETERS* GetPresentParameters() const { return m_params; }
    HWND GetWindowHandle() const { return m_windowHandle; }
    CMirqWindowBase* GetWindow() const { return m_window; }
    uint8_t GetScreenMode() const { return m_screenMode; }
    // Nonzero: Draw and DrawChar move their texture coordinates half a texel inward.
    int32_t GetHalfTexel() const { return m_halfTexel; }
    void SetHalfTexel(int32_t on) { m_halfTexel = on; }

private:
    CMirqGraphic(const CMirqGraphic&) = delete;
    CMirqGraphic& operator=(const CMirqGraphic&) = delete;

    int SaveBackBuffer(const char* file, D3DXIMAGE_FILEFORMAT type);

    IDirect3D9* m_d3d;
    IDirect3DDevice9* m_device;
    IDirect3DSurface9* m_backBuffer;
    int32_t m_halfTexel;
    uint8_t m_screenMode;
    HWND m_windowHandle;
    D3DPRESENT_PARAMETERS m_fullScreenParams;
    D3DPRESENT_PARAMETERS m_windowedParams;
    D3DPRESENT_PARAMETERS* m_params;
    CMirqWindowBase* m_window;
    D3DXMATRIX m_projection;
    D3DFORMAT m_backBufferFormat;
};

/*
 * Owns the Direct3D 9 object, the single device and its back buffer. Initialize picks the
 * back-buffer format and passes the window's size to InitDX. InitDX settles the multisample count,
 * fills full-screen and windowed present parameters, and tries device types from hardware vertex
 * processing down to a software device. Later calls check for a device first and return a
 * MIRQ_CODE value or 0 without one, with 1 as success. The projection matrix is kept here, so
 * WorldToScreen and ScreenToWorld use the one SetProjection built.
 */
#include "MirqGraphic.h"

#include "MirqLog.h"
#include "MirqLogCodes.h"
#include "MirqWindowBase.h"

#include <cstring>

namespace {

const char* const kInitContext = "CMirqGraphic::InitDX";
const char* const kFsaaContext = "CMirqGraphic::SetFSAA()";
const char* const kTargetContext = "CMirqGraphic::CreateRenderTarget";
const char* const kShotContext = "CMirqGraphic::GetScreenShot()";

void SetRender(IDirect3DDevice9* device, D3DRENDERSTATETYPE state, DWORD value)
{
    device->SetRenderState(state, value);
}

void SetStage0(IDirect3DDevice9* device, D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    device->SetTextureStageState(0, state, value);
}

// Zeroes the whole structure so the multisample fields and the swap effect start cleared for
// SetFSAA to fill. Both modes get one back buffer and an automatic 24-bit depth, 8-bit stencil
// buffer whose contents are discarded at Present.
void FillParameters(D3DPRESENT_PARAMETERS* p, int width, int height, D3DFORMAT format, HWND window, BOOL windowed)
{
    std::memset(p, 0, sizeof(*p));
    p->BackBufferWidth = width;
    p->BackBufferHeight = height;
    p->BackBufferFormat = format;
    p->BackBufferCount = 1;
    p->hDeviceWindow = window;
    p->Windowed = windowed;
    p->EnableAutoDepthStencil = TRUE;
    p->AutoDepthStencilFormat = D3DFMT_D24S8;
    p->Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    p->FullScreen_RefreshRateInHz = 0;
    p->PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
}

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

} // namespace

// The identity world leaves the point in world space. Only x and y of the projected point are
// kept, so its depth is dropped.
void MirqProjectToScreen(D3DXVECTOR2* out, const D3DXVECTOR3* point, const D3DVIEWPORT9* viewport,
                         const D3DXMATRIX* projection, const D3DXMATRIX* view)
{
    D3DXMATRIX world = Identity();
    D3DXVECTOR3 projected(0.0f, 0.0f, 0.0f);
    D3DXVec3Project(&projected, point, viewport, projection, view, &world);
    out->x = projected.x;
    out->y = projected.y;
}

void MirqUnprojectToPlane(D3DXVECTOR3* out, float x, float y, const D3DVIEWPORT9* viewport,
                          const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXVECTOR3* eye)
{
    D3DXMATRIX world = Identity();
    D3DXVECTOR3 screen(x, y, 0.0f);
    D3DXVECTOR3 nearPoint(0.0f, 0.0f, 0.0f);
    D3DXVec3Unproject(&nearPoint, &screen, viewport, projection, view, &world);
    D3DXPLANE plane(0.0f, 1.0f, 0.0f, 0.0f);
    // The default plane is y = 0. When the near point is at the eye's height, the ray is level and
    // never reaches it, so the plane becomes -z + 100 = 0, that is z = 100.
    if (eye->y - nearPoint.y == 0.0f) {
        plane = D3DXPLANE(0.0f, 0.0f, -1.0f, MIRQ_LEVEL_PLANE_Z);
    }
    // Left unwritten for a line parallel to the plane.
    *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Intersects the plane with the line through the eye and the unprojected near-plane point.
    D3DXPlaneIntersectLine(out, &plane, eye, &nearPoint);
}

// m_params points at the zeroed windowed parameters until InitDX chooses, so GetPresentParameters
// is readable before initialisation.
CMirqGraphic::CMirqGraphic(CMirqWindowBase* window)
    : m_d3d(nullptr), m_device(nullptr), m_backBuffer(nullptr), m_halfTexel(0), m_screenMode(0),
      m_windowHandle(window ? window->GetWindow() : nullptr), m_params(&m_windowedParams),
      m_window(window), m_backBufferFormat(D3DFMT_UNKNOWN)
{
    std::memset(&m_fullScreenParams, 0, sizeof(m_fullScreenParams));
    std::memset(&m_windowedParams, 0, sizeof(m_windowedParams));
    D3DXMatrixIdentity(&m_projection);
}

CMirqGraphic::~CMirqGraphic()
{
    Release();
}

// A null window fails before any Direct3D call, though m_window is already overwritten. The chosen
// format is used for the full-screen parameters and the multisample check.
int CMirqGraphic::Initialize(uint8_t screenMode, int fsaa, CMirqWindowBase* window, bool use16Bit)
{
    m_window = window;
    if (!window) {
        return 0;
    }
    D3DFORMAT format = use16Bit ? D3DFMT_R5G6B5 : D3DFMT_A8R8G8B8;
    return InitDX(screenMode, fsaa, window->GetWindow(), window->GetWidth(), window->GetHeight(), format);
}

int CMirqGraphic::InitDX(uint8_t screenMode, int fsaa, HWND window, int width, int height, D3DFORMAT format)
{
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_d3d) {
        return 0;
    }

    BOOL windowed = screenMode == 0 ? TRUE : FALSE;
    int samples = fsaa;
    // Walks down from the request to the highest count the HAL accepts for this format. Asking for
    // 8 on an adapter that supports up to 4 tries 8, 7, 6 and 5, then stops at 4. If no count
    // passes, the loop ends at 0.
    while (samples > 0) {
        HRESULT hr = m_d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, windowed,
                                                       static_cast<D3DMULTISAMPLE_TYPE>(samples), nullptr);
        if (SUCCEEDED(hr)) {
            break;
        }
        --samples;
    }

    FillParameters(&m_fullScreenParams, width, height, format, window, FALSE);
    SetFSAA(&m_fullScreenParams, samples);

    // The windowed back buffer takes the desktop's current format rather than the requested one.
    // Failing to read that format stops before any device is made.
    D3DDISPLAYMODE mode;
    if (FAILED(m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
        return 0;
    }
    FillParameters(&m_windowedParams, width, height, mode.Format, window, TRUE);
    SetFSAA(&m_windowedParams, samples);

    // Only mode 1 selects the full-screen parameters; every other value creates the device
    // windowed.
    m_params = screenMode == 1 ? &m_fullScreenParams : &m_windowedParams;
    m_screenMode = screenMode;

    struct Attempt {
        D3DDEVTYPE type;
        DWORD flags;
        int32_t typeCode;
        int32_t vertexCode;
    };
    // Tried in order until one succeeds: hardware vertex processing, then software vertex
    // processing on the HAL device, then the software device type, each with the codes it logs on
    // success.
    const Attempt attempts[] = {
        { D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, MIRQ_CODE_DEVICE_HAL, MIRQ_CODE_VERTEX_HARDWARE },
        { D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, MIRQ_CODE_DEVICE_HAL, MIRQ_CODE_VERTEX_SOFTWARE },
        { D3DDEVTYPE_SW, D3DCREATE_SOFTWARE_VERTEXPROCESSING, MIRQ_CODE_DEVICE_SW, MIRQ_CODE_VERTEX_SOFTWARE },
    };
    HRESULT hr = E_FAIL;
    for (const Attempt& a : attempts) {
        hr = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, a.type, window, a.flags, m_params, &m_device);
        if (SUCCEEDED(hr)) {
            MirqLogCode(MIRQ_CODE_DEVICE_CREATED, kInitContext, nullptr);
            MirqLogCode(a.typeCode, kInitContext, nullptr);
            MirqLogCode(a.vertexCode, kInitContext, nullptr);
            break;
        }
        // Clearing after each failure keeps m_device null for the check below. hr keeps only the
        // last attempt's error, so the codes logged there describe the software-device attempt.
        m_device = nullptr;
    }
    if (!m_device) {
        MirqLogCode(MIRQ_CODE_DEVICE_CREATE_FAILED, kInitContext, nullptr);
        if (hr == D3DERR_DEVICELOST) {
            MirqLogCode(MIRQ_CODE_DEVICE_LOST, kInitContext, nullptr);
        } else if (hr == D3DERR_INVALIDCALL) {
            MirqLogCode(MIRQ_CODE_DEVICE_INVALID_CALL, kInitContext, nullptr);
        } else if (hr == D3DERR_NOTAVAILABLE) {
            MirqLogCode(MIRQ_CODE_DEVICE_NOT_AVAILABLE, kInitContext, nullptr);
        } else if (hr == D3DERR_OUTOFVIDEOMEMORY) {
            MirqLogCode(MIRQ_CODE_DEVICE_NO_VIDEO_MEMORY, kInitContext, nullptr);
        }
        return 0;
    }

    // Default states: no back-face culling, normals renormalised after scaling, and bilinear
    // filtering on sampler 0 only.
    SetRender(m_device, D3DRS_DITHERENABLE, TRUE);
    SetRender(m_device, D3DRS_ZENABLE, TRUE);
    SetRender(m_device, D3DRS_CULLMODE, D3DCULL_NONE);
    SetRender(m_device, D3DRS_NORMALIZENORMALS, TRUE);
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);

    // GetRenderTarget adds a reference that Release drops. The kept pointer lets SetRenderTarget
    // with a null surface restore the back buffer, and it is SaveBackBuffer's source.
    m_device->GetRenderTarget(0, &m_backBuffer);
    m_backBufferFormat = m_params->BackBufferFormat;
    m_windowHandle = window;
    return 1;
}

// Multisampling in Direct3D 9 requires the discard swap effect, so copy is used only with no
// samples. Any count other than 0, 2, 3 or 4, such as 1 or 8, leaves multisampling off with the
// discard effect and logs nothing.
void CMirqGraphic::SetFSAA(D3DPRESENT_PARAMETERS* params, int samples)
{
    if (samples == 0) {
        params->MultiSampleType = D3DMULTISAMPLE_NONE;
        params->SwapEffect = D3DSWAPEFFECT_COPY;
        MirqLogCode(MIRQ_CODE_FSAA_CHOSEN, kFsaaContext, "MSAA none");
        return;
    }
    if (samples == 2) {
        params->MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
        MirqLogCode(MIRQ_CODE_FSAA_CHOSEN, kFsaaContext, "MSAAx2");
    } else if (samples == 3) {
        params->MultiSampleType = D3DMULTISAMPLE_3_SAMPLES;
        MirqLogCode(MIRQ_CODE_FSAA_CHOSEN, kFsaaContext, "MSAAx3");
    } else if (samples == 4) {
        params->MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
        MirqLogCode(MIRQ_CODE_FSAA_CHOSEN, kFsaaContext, "MSAAx4");
    } else {
        params->MultiSampleType = D3DMULTISAMPLE_NONE;
    }
    params->MultiSampleQuality = 0;
    params->SwapEffect = D3DSWAPEFFECT_DISCARD;
}

// Releases the back buffer, then the device, then the Direct3D object, children before their
// parent. Each pointer is cleared, so a later call, as from the destructor, does nothing.
int CMirqGraphic::Release()
{
    MirqReleaseInterface(m_backBuffer);
    MirqReleaseInterface(m_device);
    MirqReleaseInterface(m_d3d);
    return 1;
}

int CMirqGraphic::RenderBegin()
{
    if (!m_device) {
        MirqLogCode(MIRQ_CODE_NO_DEVICE, "CMirqGraphic::RenderBegin()", nullptr);
        return MIRQ_CODE_NO_DEVICE;
    }
    return SUCCEEDED(m_device->BeginScene()) ? 1 : MIRQ_CODE_BEGIN_SCENE_FAILED;
}

int CMirqGraphic::RenderClear(D3DCOLOR color, float z, DWORD stencil)
{
    if (!m_device) {
        MirqLogCode(MIRQ_CODE_NO_DEVICE, "CMirqGraphic::RenderClear()", nullptr);
        return MIRQ_CODE_NO_DEVICE;
    }
    HRESULT hr = m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, color, z, stencil);
    return SUCCEEDED(hr) ? 1 : MIRQ_CODE_END_SCENE_FAILED;
}

int CMirqGraphic::RenderEnd()
{
    if (!m_device) {
        MirqLogCode(MIRQ_CODE_NO_DEVICE, "CMirqGraphic::RenderEnd()", nullptr);
        return MIRQ_CODE_NO_DEVICE;
    }
    return SUCCEEDED(m_device->EndScene()) ? 1 : MIRQ_CODE_END_SCENE_FAILED;
}

int CMirqGraphic::RenderPresent()
{
    if (!m_device) {
        MirqLogCode(MIRQ_CODE_NO_DEVICE, "CMirqGraphic::RenderPresent()", nullptr);
        return MIRQ_CODE_NO_DEVICE;
    }
    return SUCCEEDED(m_device->Present(nullptr, nullptr, nullptr, nullptr)) ? 1 : MIRQ_CODE_PRESENT_FAILED;
}

int CMirqGraphic::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    if (!m_d3d) {
        return MIRQ_CODE_NO_D3D;
    }
    if (!m_device) {
        return MIRQ_CODE_NO_DEVICE;
    }
    // A null surface restores the back buffer saved by InitDX.
    m_device->SetRenderTarget(index, surface ? surface : m_backBuffer);
    return 1;
}

int CMirqGraphic::CreateRenderTarget(IDirect3DTexture9** texture, IDirect3DSurface9** surface, int width, int height)
{
    if (!m_d3d) {
        return MIRQ_CODE_NO_D3D;
    }
    if (!m_device) {
        return MIRQ_CODE_NO_DEVICE;
    }
    // A width or height below 1 replaces both with the viewport's size: (0, 256) on an 800 × 600
    // viewport gives 800 × 600.
    if (width < 1 || height < 1) {
        D3DVIEWPORT9 viewport;
        m_device->GetViewport(&viewport);
        width = viewport.Width;
        height = viewport.Height;
    }
    // One mip level in the default pool, as a render target needs. Default-pool resources must be
    // released before the device is reset.
    HRESULT hr = m_device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, m_backBufferFormat,
                                         D3DPOOL_DEFAULT, texture, nullptr);
    if (FAILED(hr)) {
        MirqLogCode(MIRQ_CODE_TEXTURE_CREATE_FAILED, kTargetContext, nullptr);
        return MIRQ_CODE_TEXTURE_CREATE_FAILED;
    }
    // If the surface can't be taken, *texture still holds the created texture, and 0 is returned
    // rather than a MIRQ_CODE value.
    if (FAILED((*texture)->GetSurfaceLevel(0, surface))) {
        MirqLogCode(MIRQ_CODE_TARGET_SURFACE_FAILED, kTargetContext, nullptr);
        return 0;
    }
    MirqLogCode(MIRQ_CODE_RENDER_TARGET_CREATED, kTargetContext, nullptr);
    return 1;
}

int CMirqGraphic::GetScreenShot(const char* file, uint8_t format)
{
    if (!m_device) {
        return 0;
    }
    // PNG and JPG map directly; every other format value, MirqScreenShotBmp included, writes a
    // bitmap.
    D3DXIMAGE_FILEFORMAT type = D3DXIFF_BMP;
    if (format == MirqScreenShotPng) {
        type = D3DXIFF_PNG;
    } else if (format == MirqScreenShotJpg) {
        type = D3DXIFF_JPG;
    }
    int result = SaveBackBuffer(file, type);
    MirqLogCode(result ? MIRQ_CODE_SCREENSHOT_SAVED : MIRQ_CODE_SCREENSHOT_FAILED, kShotContext, file);
    return result;
}

// The front buffer reads back black under some drivers and a cut of the window
// rectangle misses the client area; the back buffer is exactly the client area. The
// caller saves it between the end of the scene and Present: with FSAA the swap effect is
// discard, and nothing is promised of the back buffer after Present.
int CMirqGraphic::SaveBackBuffer(const char* file, D3DXIMAGE_FILEFORMAT type)
{
    if (!file || !m_backBuffer) {
        return 0;
    }
    D3DSURFACE_DESC desc;
    if (FAILED(m_backBuffer->GetDesc(&desc))) {
        return 0;
    }
    IDirect3DSurface9* source = m_backBuffer;
    IDirect3DSurface9* resolved = nullptr;
    IDirect3DSurface9* copy = nullptr;
    int result = 0;
    // GetRenderTargetData can't read a multisampled surface. It is first resolved by StretchRect
    // into a single-sample render target of the same size and format.
    if (desc.MultiSampleType != D3DMULTISAMPLE_NONE) {
        if (FAILED(m_device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0,
                                                FALSE, &resolved, nullptr))) {
            return 0;
        }
        if (FAILED(m_device->StretchRect(m_backBuffer, nullptr, resolved, nullptr, D3DTEXF_NONE))) {
            resolved->Release();
            return 0;
        }
        source = resolved;
    }
    // The system-memory surface receives the pixels through GetRenderTargetData, and D3DX writes
    // that copy. A failure at any of the three steps leaves result at 0.
    if (SUCCEEDED(m_device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                        &copy, nullptr)) &&
        SUCCEEDED(m_device->GetRenderTargetData(source, copy))) {
        result = SUCCEEDED(D3DXSaveSurfaceToFileA(file, type, copy, nullptr, nullptr)) ? 1 : 0;
    }
    // MirqReleaseInterface ignores null, so surfaces that were never made are skipped.
    MirqReleaseInterface(copy);
    MirqReleaseInterface(resolved);
    return result;
}

HRESULT CMirqGraphic::SetProjection(float fov, float aspect, float zNear, float zFar)
{
    // Built before the device check, so GetProjectionMatrix returns the new matrix even when the
    // call reports failure.
    D3DXMatrixPerspectiveFovLH(&m_projection, fov, aspect, zNear, zFar);
    if (!m_device) {
        // An HRESULT that FAILED sees, as the device's own refusal would be.
        return D3DERR_INVALIDCALL;
    }
    return m_device->SetTransform(D3DTS_PROJECTION, &m_projection);
}

int CMirqGraphic::SetBlendMode(uint8_t mode, uint32_t alpha)
{
    if (!m_device) {
        return MIRQ_CODE_NO_DEVICE;
    }
    struct Preset {
        DWORD zWrite;
        int factor;  // 0 unchanged, 1 alpha << 24, 2 the whole value
        DWORD alphaArg2;
        DWORD blendOp;
        DWORD srcBlend;
        DWORD destBlend;
    };
    // Row i is mode i. Row 0 stays empty because mode 0 never reaches the table. Only the alpha
    // row keeps depth writes on.
    static const Preset presets[] = {
        {},
        { TRUE, 0, D3DTA_DIFFUSE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA },
        { FALSE, 0, D3DTA_DIFFUSE, D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ONE },
        { FALSE, 0, D3DTA_DIFFUSE, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE },
        { FALSE, 1, D3DTA_TFACTOR, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE },
        { FALSE, 0, D3DTA_DIFFUSE, D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA },
        { FALSE, 1, D3DTA_TFACTOR, D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA },
        { FALSE, 1, D3DTA_TFACTOR, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA },
        { FALSE, 0, D3DTA_DIFFUSE, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR },
        { FALSE, 2, D3DTA_DIFFUSE, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR },
        { FALSE, 2, D3DTA_DIFFUSE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_DESTCOLOR },
    };
    // Read as a signed byte, 255 becomes -1 and leaves every state as it is. 0 and anything
    // outside 1 to 10, such as 11 or 200, turns blending off and depth writes on.
    int preset = static_cast<int8_t>(mode);
    if (preset == -1) {
        return 1;
    }
    if (preset < 1 || preset > 10) {
        SetRender(m_device, D3DRS_ZWRITEENABLE, TRUE);
        SetRender(m_device, D3DRS_ALPHABLENDENABLE, FALSE);
        return 1;
    }
    const Preset& p = presets[preset];
    SetRender(m_device, D3DRS_ALPHABLENDENABLE, TRUE);
    // Every preset makes stage 0's alpha the texture alpha times ALPHAARG2, which is either the
    // vertex alpha or the texture factor's alpha.
    SetStage0(m_device, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetStage0(m_device, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetRender(m_device, D3DRS_ZWRITEENABLE, p.zWrite);
    // Factor 1 moves alpha's low byte into the factor's alpha. Alpha 0x80 gives 0x80000000, so
    // with TFACTOR as ALPHAARG2 the texture alpha is scaled by 128/255. Factor 2 writes the whole
    // value, colour included.
    if (p.factor == 1) {
        SetRender(m_device, D3DRS_TEXTUREFACTOR, (alpha & 0xFF) << 24);
    } else if (p.factor == 2) {
        SetRender(m_device, D3DRS_TEXTUREFACTOR, alpha);
    }
    SetStage0(m_device, D3DTSS_ALPHAARG2, p.alphaArg2);
    SetRender(m_device, D3DRS_BLENDOP, p.blendOp);
    SetRender(m_device, D3DRS_SRCBLEND, p.srcBlend);
    SetRender(m_device, D3DRS_DESTBLEND, p.destBlend);
    return 1;
}

int CMirqGraphic::SetColorFactorMode(uint8_t mode, D3DCOLOR factor)
{
    if (!m_device) {
        return MIRQ_CODE_NO_DEVICE;
    }
    // Texture times diffuse is the default. Mode 1 swaps the diffuse for the factor, and mode 2
    // uses the factor for both arguments. An unknown mode changes nothing and still returns 1.
    DWORD arg1 = D3DTA_TEXTURE;
    DWORD arg2 = D3DTA_DIFFUSE;
    if (mode == MirqColorTextureFactor) {
        arg2 = D3DTA_TFACTOR;
    } else if (mode == MirqColorFactorOnly) {
        arg1 = D3DTA_TFACTOR;
        arg2 = D3DTA_TFACTOR;
    } else if (mode != MirqColorTextureDiffuse) {
        return 1;
    }
    // The factor is written only when a mode reads it, so mode 0 keeps whatever factor a blend
    // preset set.
    if (mode != MirqColorTextureDiffuse) {
        SetRender(m_device, D3DRS_TEXTUREFACTOR, factor);
    }
    SetStage0(m_device, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStage0(m_device, D3DTSS_COLORARG1, arg1);
    SetStage0(m_device, D3DTSS_COLORARG2, arg2);
    return 1;
}

int CMirqGraphic::WorldToScreen(D3DXVECTOR2* out, const D3DXVECTOR3* point, const D3DXMATRIX* view)
{
    if (!m_device) {
        return MIRQ_CODE_NO_DEVICE;
    }
    D3DVIEWPORT9 viewport;
    m_device->GetViewport(&viewport);
    // Uses the projection kept by SetProjection, not one read back from the device, together with
    // the device's current viewport.
    MirqProjectToScreen(out, point, &viewport, &m_projection, view);
    return 1;
}

int CMirqGraphic::ScreenToWorld(D3DXVECTOR3* out, float x, float y, const D3DXMATRIX* view, const D3DXVECTOR3* eye)
{
    if (!m_device) {
        return MIRQ_CODE_NO_DEVICE;
    }
    D3DVIEWPORT9 viewport;
    m_device->GetViewport(&viewport);
    MirqUnprojectToPlane(out, x, y, &viewport, &m_projection, view, eye);
    return 1;
}

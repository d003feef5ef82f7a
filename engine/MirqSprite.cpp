/*
 * Keeps a table of textures by slot and draws them as textured quads. InitTextre sizes the slot
 * table and InitVertexSprite sizes the staging array of quad vertices. Both must run before
 * drawing, since an empty table refuses every slot and a missing staging array makes QuadsFit
 * refuse every draw. ReadGraphicEx loads a picture into a slot along with its size and texel
 * inverses. Each Draw method checks the slot, alpha and remaining room, sets the blend mode and
 * passes four corners to DrawStagedQuad, which stages them and draws at once. The staged count
 * only grows until ResetDrawCount clears it.
 */
#include "MirqSprite.h"

#include "MirqGraphicMath.h"
#include "MirqLog.h"
#include "MirqLogCodes.h"
#include "MirqWindowBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Passes the value through a local so the log has an address to read it from.
void LogInt(int32_t code, const char* context, int32_t value)
{
    MirqLogCode(code, context, &value);
}

// Grows or shrinks a vertex array, keeping what fits; null when memory runs out.
template <class T>
T* ResizeArray(T* old, int oldCount, int count)
{
    // The new array is value-initialised, so elements past the kept ones start zeroed. A count of
    // 0 or less still gives a zero-length array, not null.
    T* array = new (std::nothrow) T[count > 0 ? count : 0]();
    if (!array) {
        return nullptr;
    }
    if (old) {
        // Copies min(oldCount, count) elements: shrinking from 8 to 4 keeps the first 4, and
        // growing from 4 to 8 keeps 4 and leaves 4 zeroed.
        std::memcpy(array, old, sizeof(T) * std::min(oldCount, count));
    }
    return array;
}

// Replaces a staging array by one of count elements, keeping what fits; logs the result.
template <class T>
int ReplaceArray(T*& array, int oldCount, int count, int logged, const char* context)
{
    T* resized = ResizeArray(array, oldCount, count);
    // On failure the old array stays in place, untouched; the code returned shows whether an old
    // array existed.
    if (!resized) {
        int32_t code = array ? MIRQ_CODE_VERTEX_TABLE_NO_MEMORY : MIRQ_CODE_PICTURE_NO_MEMORY;
        MirqLogCode(code, context, nullptr);
        return code;
    }
    delete[] array;
    array = resized;
    // The caller supplies the logged value, so it can differ from the element count;
    // InitVertexSprite logs quads, not vertices.
    LogInt(MIRQ_CODE_VERTEX_TABLE_ALLOCATED, context, logged);
    return 1;
}

} // namespace

int MirqFormatBytesPerPixel(D3DFORMAT format)
{
    // Gives the bytes per pixel for the listed formats. Any format not listed gives 0, which makes
    // a picture's byte size 0.
    switch (format) {
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
        return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
        return 2;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_G16R16:
    case D3DFMT_A2R10G10B10:
        return 4;
    case D3DFMT_A16B16G16R16:
        return 8;
    default:
        return 0;
    }
}

CMirqSprite::CMirqSprite(CMirqWindowBase* window, CMirqGraphic* graphic)
    : m_slotCount(0), m_textures(nullptr), m_quads(nullptr), m_planes(nullptr), m_quadCapacity(0),
      m_planeCapacity(0), m_vertexBuffer3D(nullptr), m_vertexBuffer3DNoTex(nullptr), m_vertices3D(nullptr),
      m_capacity3D(0), m_capacity3DNoTex(0), m_quad3DCount(0), m_quadCount(0), m_planeCount(0),
      m_window(window), m_graphic(graphic)
{
}

CMirqSprite::~CMirqSprite()
{
    Release();
}

int CMirqSprite::InitTextre(int count)
{
    const char* context = "CMirqSprite::InitTextre";
    // A negative count is treated as 0.
    int n = count > 0 ? count : 0;
    MirqTextureRecord* table = new (std::nothrow) MirqTextureRecord[n]();
    if (!table) {
        // On failure the old table and slot count stay as they were.
        int32_t code = m_textures ? MIRQ_CODE_SLOT_TABLE_NO_MEMORY : MIRQ_CODE_PICTURE_NO_MEMORY;
        MirqLogCode(code, context, nullptr);
        return code;
    }
    if (m_textures) {
        // The first min(n, old count) records keep their textures, and the textures of dropped
        // slots are released. Shrinking 10 slots to 4 releases slots 4 to 9.
        int kept = std::min(n, m_slotCount);
        std::memcpy(table, m_textures, sizeof(MirqTextureRecord) * kept);
        for (int i = kept; i < m_slotCount; ++i) {
            if (m_textures[i].texture) {
                m_textures[i].texture->Release();
            }
        }
        delete[] m_textures;
    }
    m_textures = table;
    m_slotCount = n;
    LogInt(MIRQ_CODE_SLOT_TABLE_ALLOCATED, context, m_slotCount);
    return 1;
}

int CMirqSprite::InitVertexSprite(int quads)
{
    int n = quads > 0 ? quads : 0;
    // Capacity is counted in quads, but the array holds 4 vertices for each: 256 quads make 1024
    // vertices, and 256 is logged. The staged count is not reset, so shrinking below it leaves
    // QuadsFit refusing until ResetDrawCount.
    int result = ReplaceArray(m_quads, m_quadCapacity * 4, n * 4, n, "CMirqSprite::InitVertexSprite");
    if (result == 1) {
        m_quadCapacity = n;
    }
    return result;
}

int CMirqSprite::InitVertexPlane(int vertices)
{
    int n = vertices > 0 ? vertices : 0;
    // Plane capacity is counted in vertices, one element for each.
    int result = ReplaceArray(m_planes, m_planeCapacity, n, n, "CMirqSprite::InitVertexPlane");
    if (result == 1) {
        m_planeCapacity = n;
    }
    return result;
}

int CMirqSprite::InitVertexBuffer(int vertices)
{
    const char* context = "CMirqSprite::InitVertexBuffer";
    IDirect3DDevice9* device = m_graphic ? m_graphic->GetDevice() : nullptr;
    int n = vertices > 0 ? vertices : 0;
    // With no device or no vertices, 0 is returned without logging and the old buffer is kept.
    if (!device || n == 0) {
        return 0;
    }
    // The CPU-side array mirrors the buffer's size. Both are made before the old ones are
    // released, so a failure leaves the old pair in use.
    MirqVertex3DTex* array = new (std::nothrow) MirqVertex3DTex[n]();
    if (!array) {
        MirqLogCode(MIRQ_CODE_PICTURE_NO_MEMORY, context, nullptr);
        return MIRQ_CODE_PICTURE_NO_MEMORY;
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (FAILED(device->CreateVertexBuffer(n * sizeof(MirqVertex3DTex), 0, MIRQ_FVF_3D_TEX, D3DPOOL_MANAGED,
                                          &buffer, nullptr))) {
        delete[] array;
        return 0;
    }
    if (m_vertexBuffer3D) {
        m_vertexBuffer3D->Release();
    }
    delete[] m_vertices3D;
    m_vertexBuffer3D = buffer;
    m_vertices3D = array;
    m_capacity3D = n;
    // A new buffer starts with no staged 3D quads.
    m_quad3DCount = 0;
    LogInt(MIRQ_CODE_VERTEX_TABLE_ALLOCATED, context, n);
    return 1;
}

int CMirqSprite::InitVertexBufferNoTex(int vertices)
{
    const char* context = "CMirqSprite::InitVertexBufferNoTex";
    IDirect3DDevice9* device = m_graphic ? m_graphic->GetDevice() : nullptr;
    int n = vertices > 0 ? vertices : 0;
    if (!device || n == 0) {
        return 0;
    }
    // Works like InitVertexBuffer, but there is no CPU-side array and no count is reset.
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (FAILED(device->CreateVertexBuffer(n * sizeof(MirqVertex3D), 0, MIRQ_FVF_3D, D3DPOOL_MANAGED, &buffer,
                                          nullptr))) {
        return 0;
    }
    if (m_vertexBuffer3DNoTex) {
        m_vertexBuffer3DNoTex->Release();
    }
    m_vertexBuffer3DNoTex = buffer;
    m_capacity3DNoTex = n;
    LogInt(MIRQ_CODE_VERTEX_TABLE_ALLOCATED, context, n);
    return 1;
}

namespace {

// D3DXCreateTextureFromFileEx as every picture is loaded; logs a failure by its result.
HRESULT LoadTexture(IDirect3DDevice9* device, const char* file, IDirect3DTexture9** texture, D3DXIMAGE_INFO* info)
{
    // Both ReadGraphicEx overloads come here, so their failures are logged under this one context.
    const char* context = "CMirqGraphic::ReadGraphicEx";
    HRESULT hr = D3DERR_INVALIDCALL;
    if (device && file) {
        // Mip levels come from the file, pixels are converted to A8R8G8B8 in the managed pool, and
        // a colour key of 0 turns keying off.
        hr = D3DXCreateTextureFromFileExA(device, file, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_FROM_FILE, 0,
                                          D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                          info, nullptr, texture);
    }
    if (SUCCEEDED(hr)) {
        return hr;
    }
    *texture = nullptr;
    // The failure line of the table takes no argument: the line before it names the file.
    MirqLogCode(MIRQ_CODE_PICTURE_FILE_FAILED, context, file);
    MirqLogCode(MIRQ_CODE_PICTURE_READ_FAILED, context, nullptr);
    // Known results add a third line naming the cause; any other failure logs only the first two.
    if (hr == D3DERR_NOTAVAILABLE) {
        MirqLogCode(MIRQ_CODE_PICTURE_UNSUPPORTED, context, nullptr);
    } else if (hr == D3DERR_OUTOFVIDEOMEMORY) {
        MirqLogCode(MIRQ_CODE_PICTURE_NO_VIDEO_MEMORY, context, nullptr);
    } else if (hr == D3DERR_INVALIDCALL) {
        MirqLogCode(MIRQ_CODE_PICTURE_INVALID_CALL, context, nullptr);
    } else if (hr == D3DXERR_INVALIDDATA) {
        MirqLogCode(MIRQ_CODE_PICTURE_INVALID_DATA, context, nullptr);
    } else if (hr == E_OUTOFMEMORY) {
        MirqLogCode(MIRQ_CODE_PICTURE_NO_MEMORY, context, nullptr);
    }
    return hr;
}

void LogLoaded(const char* file, const D3DXIMAGE_INFO& info)
{
    const char* context = "CMirqGraphic::ReadGraphicEx";
    MirqLogCode(MIRQ_CODE_PICTURE_READ, context, file);
    LogInt(MIRQ_CODE_PICTURE_WIDTH, context, static_cast<int32_t>(info.Width));
    LogInt(MIRQ_CODE_PICTURE_HEIGHT, context, static_cast<int32_t>(info.Height));
}

} // namespace

int CMirqSprite::ReadGraphicEx(int slot, const char* file)
{
    // Scripts pass slot numbers: a negative one is refused like one past the end.
    if (slot < 0 || slot >= m_slotCount) {
        MirqLogCode(MIRQ_CODE_SLOT_OVERFLOW, nullptr, nullptr);
        return MIRQ_CODE_SLOT_OVERFLOW;
    }
    // The old texture is released before loading, so a failed load leaves the slot empty.
    ReleaseGraphicIndex(slot);
    D3DXIMAGE_INFO info = {};
    IDirect3DTexture9* texture = nullptr;
    HRESULT hr = LoadTexture(m_graphic ? m_graphic->GetDevice() : nullptr, file, &texture, &info);
    if (FAILED(hr)) {
        // A failed HRESULT is returned as the int result; success returns 1.
        return hr;
    }
    MirqTextureRecord& r = m_textures[slot];
    r.texture = texture;
    r.width = static_cast<float>(info.Width);
    r.height = static_cast<float>(info.Height);
    // Texel inverses are stored for the half-texel inset, so a 256-wide picture stores 1/256.
    r.invWidth = 1.0f / r.width;
    r.invHeight = 1.0f / r.height;
    // Uses the format D3DX reports for the picture: 256 by 128 at 4 bytes a pixel gives 131072,
    // and an unlisted format gives 0.
    r.byteSize = static_cast<int32_t>(info.Width * info.Height * MirqFormatBytesPerPixel(info.Format));
    LogLoaded(file, info);
    LogInt(MIRQ_CODE_PICTURE_VRAM, "CMirqGraphic::ReadGraphicEx", r.byteSize);
    return 1;
}

// Loads into a pointer the caller holds instead of a slot. No record is kept, and no byte size is
// logged.
int CMirqSprite::ReadGraphicEx(IDirect3DTexture9** texture, const char* file)
{
    if (!texture) {
        return D3DERR_INVALIDCALL;
    }
    D3DXIMAGE_INFO info = {};
    HRESULT hr = LoadTexture(m_graphic ? m_graphic->GetDevice() : nullptr, file, texture, &info);
    if (FAILED(hr)) {
        return hr;
    }
    LogLoaded(file, info);
    return 1;
}

int CMirqSprite::ReleaseGraphicIndex(int slot)
{
    if (slot < 0 || slot >= m_slotCount) {
        return MIRQ_CODE_SLOT_OUTSIDE;
    }
    MirqTextureRecord& r = m_textures[slot];
    // Zeroing the whole record clears the size and inverses along with the texture, so CheckSlot
    // sees the slot as empty. An empty slot returns 1 without a log line.
    if (r.texture) {
        r.texture->Release();
        std::memset(&r, 0, sizeof(r));
        LogInt(MIRQ_CODE_PICTURE_RELEASED, "CMirqSprite::ReleaseGraphicIndex", slot);
    }
    return 1;
}

int CMirqSprite::ReleaseGraphic(int first)
{
    // Releases from the last slot down to first. A negative first means 0, and a first at or past
    // the count does nothing.
    for (int slot = m_slotCount - 1; slot >= std::max(first, 0); --slot) {
        ReleaseGraphicIndex(slot);
    }
    return 1;
}

void CMirqSprite::Release()
{
    // Textures are released while the table still exists; the table and arrays are freed after.
    ReleaseGraphic(0);
    delete[] m_textures;
    m_textures = nullptr;
    m_slotCount = 0;
    delete[] m_quads;
    m_quads = nullptr;
    m_quadCapacity = 0;
    delete[] m_planes;
    m_planes = nullptr;
    m_planeCapacity = 0;
    delete[] m_vertices3D;
    m_vertices3D = nullptr;
    m_capacity3D = 0;
    if (m_vertexBuffer3D) {
        m_vertexBuffer3D->Release();
        m_vertexBuffer3D = nullptr;
    }
    if (m_vertexBuffer3DNoTex) {
        m_vertexBuffer3DNoTex->Release();
        m_vertexBuffer3DNoTex = nullptr;
    }
    m_capacity3DNoTex = 0;
    ResetDrawCount();
}

void CMirqSprite::ResetDrawCount()
{
    m_quadCount = 0;
    m_planeCount = 0;
    m_quad3DCount = 0;
}

int CMirqSprite::InsetHalfTexel(int slot, float* u0, float* v0, float* u1, float* v1)
{
    if (slot < 0 || slot >= m_slotCount) {
        return 0;
    }
    // Moves each edge half a texel inward only when the graphic's half-texel setting is on. At
    // width 256, u0 becomes 0.5/256 (about 0.00195) and u1 about 0.99805.
    if (m_graphic && m_graphic->GetHalfTexel()) {
        const MirqTextureRecord& r = m_textures[slot];
        *u0 += 0.5f * r.invWidth;
        *v0 += 0.5f * r.invHeight;
        *u1 -= 0.5f * r.invWidth;
        *v1 -= 0.5f * r.invHeight;
    }
    return 1;
}

const MirqTextureRecord* CMirqSprite::GetRecord(int slot) const
{
    if (slot < 0 || slot >= m_slotCount) {
        return nullptr;
    }
    return &m_textures[slot];
}

int CMirqSprite::CheckSlot(int slot) const
{
    // 0 means the slot can be drawn; the nonzero codes are returned unchanged by the Draw methods.
    if (slot < 0 || slot >= m_slotCount) {
        return MIRQ_CODE_SLOT_OUTSIDE;
    }
    if (!m_textures[slot].texture) {
        return MIRQ_CODE_SLOT_EMPTY;
    }
    return 0;
}

// The staging array is reused every frame; a draw that would run past it is refused.
bool CMirqSprite::QuadsFit(int vertices) const
{
    if (!m_quads || !m_graphic || !m_graphic->GetDevice()) {
        return false;
    }
    // The room left is (capacity - staged) * 4 vertices: with 100 quads and 99 staged, 4 remain
    // and one more quad fits. Checking the device here lets the Draw methods use m_graphic without
    // testing it again.
    return vertices <= m_quadCapacity * 4 - m_quadCount * 4;
}

HRESULT CMirqSprite::DrawStagedQuad(IDirect3DTexture9* texture, const MirqPoint2* corners, float u0, float v0,
                                    float u1, float v1, D3DCOLOR color)
{
    IDirect3DDevice9* device = m_graphic->GetDevice();
    // The vertices go into the next free quad of the staging array. A failed draw leaves the count
    // as it was, so the next quad overwrites them.
    MirqVertex2DTex* v = &m_quads[m_quadCount * 4];
    // Corner 0 gets (u0, v0), corner 1 gets (u1, v0), corner 2 gets (u1, v1) and corner 3 gets
    // (u0, v1); the four are drawn as a two-triangle fan.
    const float us[4] = { u0, u1, u1, u0 };
    const float vs[4] = { v0, v0, v1, v1 };
    for (int i = 0; i < 4; ++i) {
        v[i] = { corners[i].x, corners[i].y, 0.1f, 1.0f, color, us[i], vs[i] };
    }
    HRESULT hr = device->SetTexture(0, texture);
    if (SUCCEEDED(hr)) {
        hr = device->SetFVF(MIRQ_FVF_2D_TEX);
    }
    if (SUCCEEDED(hr)) {
        hr = device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(MirqVertex2DTex));
    }
    if (FAILED(hr)) {
        return hr;
    }
    ++m_quadCount;
    return S_OK;
}

int CMirqSprite::Draw(int slot, float x, float y, float scaleX, float scaleY, float angle, uint8_t blend,
                      uint32_t alpha, D3DCOLOR color)
{
    if (int code = CheckSlot(slot)) {
        return code;
    }
    // Zero alpha returns 0 before the blend mode is set, so nothing changes on the device.
    if (alpha == 0 || !QuadsFit(4)) {
        return 0;
    }
    const MirqTextureRecord& r = m_textures[slot];
    m_graphic->SetBlendMode(blend, alpha);
    MirqPoint2 corners[4];
    // The quad is the whole picture scaled: a 64 by 32 picture at scale 2 gives a 128 by 64 quad
    // at x, y, turned by the angle.
    MirqCenteredQuad(corners, x, y, r.width * scaleX, r.height * scaleY, angle);
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    InsetHalfTexel(slot, &u0, &v0, &u1, &v1);
    return SUCCEEDED(DrawStagedQuad(r.texture, corners, u0, v0, u1, v1, color)) ? 1 : 0;
}

int CMirqSprite::DrawRect(int slot, float x, float y, float u0, float v0, float u1, float v1, float scaleX,
                          float scaleY, float angle, uint8_t blend, uint32_t alpha, D3DCOLOR color, uint8_t anchor)
{
    if (int code = CheckSlot(slot)) {
        return code;
    }
    if (alpha == 0 || !QuadsFit(4)) {
        return 0;
    }
    const MirqTextureRecord& r = m_textures[slot];
    m_graphic->SetBlendMode(blend, alpha);
    // The on-screen size follows the UV span: u from 0.25 to 0.75 on a 256-wide picture at scale 1
    // gives width 128. These UVs are used as given, with no half-texel inset.
    float w = (u1 - u0) * r.width * scaleX;
    float h = (v1 - v0) * r.height * scaleY;
    MirqPoint2 corners[4];
    MirqCenteredQuad(corners, x, y, w, h, angle);
    // The corners are then shifted by anchor, using the same width and height.
    MirqAnchorQuad(corners, anchor, w, h);
    return SUCCEEDED(DrawStagedQuad(r.texture, corners, u0, v0, u1, v1, color)) ? 1 : 0;
}

int CMirqSprite::DrawRectUV(int slot, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                            uint8_t blend, uint32_t alpha, D3DCOLOR color)
{
    if (int code = CheckSlot(slot)) {
        return code;
    }
    if (alpha == 0 || !QuadsFit(4)) {
        return 0;
    }
    m_graphic->SetBlendMode(blend, alpha);
    // The corners form an axis-aligned rectangle from the two points, and the UVs are used as
    // given.
    const MirqPoint2 corners[4] = { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
    return SUCCEEDED(DrawStagedQuad(m_textures[slot].texture, corners, u0, v0, u1, v1, color)) ? 1 : 0;
}

int CMirqSprite::DrawQuadUV(int slot, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                            float u0, float v0, float u1, float v1, uint8_t blend, uint32_t alpha, D3DCOLOR color)
{
    if (int code = CheckSlot(slot)) {
        return code;
    }
    if (alpha == 0 || !QuadsFit(4)) {
        return 0;
    }
    const MirqTextureRecord& r = m_textures[slot];
    m_graphic->SetBlendMode(blend, alpha);
    // The UVs go to MirqInsetQuadUV with the texel inverses, whatever the half-texel setting that
    // InsetHalfTexel checks.
    MirqInsetQuadUV(&u0, &v0, &u1, &v1, r.invWidth, r.invHeight);
    // The corners are used in the order given, so 0 to 3 must run around the quad for the fan to
    // cover it.
    const MirqPoint2 corners[4] = { { x0, y0 }, { x1, y1 }, { x2, y2 }, { x3, y3 } };
    return SUCCEEDED(DrawStagedQuad(r.texture, corners, u0, v0, u1, v1, color)) ? 1 : 0;
}

int CMirqSprite::DrawTexture(IDirect3DTexture9* texture, float width, float height, float x, float y, float scaleX,
                             float scaleY, float angle, uint8_t blend, uint32_t alpha, D3DCOLOR color)
{
    // The whole texture is its texel rectangle from (0, 0) to (width, height).
    return DrawTextureRect(texture, width, height, x, y, 0.0f, 0.0f, width, height, scaleX, scaleY, angle, blend,
                           alpha, color);
}

int CMirqSprite::DrawTextureRect(IDirect3DTexture9* texture, float width, float height, float x, float y, float u0,
                                 float v0, float u1, float v1, float scaleX, float scaleY, float angle, uint8_t blend,
                                 uint32_t alpha, D3DCOLOR color)
{
    // With no slot to check, a null texture is reported with the empty-slot code.
    if (!texture) {
        return MIRQ_CODE_SLOT_EMPTY;
    }
    if (alpha == 0 || !QuadsFit(4)) {
        return 0;
    }
    m_graphic->SetBlendMode(blend, alpha);
    MirqPoint2 corners[4];
    // The size comes from the texel span as an absolute value: u0 256 and u1 0 still give a width
    // of 256 times scaleX.
    MirqCenteredQuad(corners, x, y, std::fabs(u0 - u1) * scaleX, std::fabs(v0 - v1) * scaleY, angle);
    // White keeps a colour-factor preset set by the caller (the render-target composite).
    if (color != 0xFFFFFFFF) {
        m_graphic->SetColorFactorMode(MirqColorTextureDiffuse, 0);
    }
    // Dividing by the texture size turns texel coordinates into UVs: 0 to 256 on a 512-wide
    // texture gives 0 to 0.5.
    HRESULT hr = DrawStagedQuad(texture, corners, u0 / width, v0 / height, u1 / width, v1 / height, color);
    return SUCCEEDED(hr) ? 1 : 0;
}

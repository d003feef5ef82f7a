// CMirqSprite: strips, outlines, bitmap-font text and the D3DX font.
#include "MirqSprite.h"

#include "MirqGraphicMath.h"
#include "MirqWindowBase.h"

#include <cstring>
#include <vector>

namespace {

// A triangle strip of n points draws n - 2 triangles, so three points are the fewest that draw
// anything.
const int kMinStripPoints = 3;  // one triangle

} // namespace

// A nonzero CheckSlot code is returned as it is. Otherwise 0 means nothing was drawn or counted,
// and 1 means the strip was drawn and counted.
int CMirqSprite::DrawStrip(int slot, int n, const float* points, int vOffset, int vDivisor, uint8_t blend,
                           uint32_t alpha, D3DCOLOR color)
{
    if (int code = CheckSlot(slot)) {
        return code;
    }
    if (alpha == 0 || !points || n < kMinStripPoints || !QuadsFit(n)) {
        return 0;
    }
    m_graphic->SetBlendMode(blend, alpha);
    // The strip is staged in the quad vertex array, just past the four vertices of each quad
    // counted so far.
    MirqVertex2DTex* v = &m_quads[m_quadCount * 4];
    for (int j = 0; j < n; ++j) {
        // Even points take u = 0 and odd ones u = 1; z 0.1 and rhw 1 make them pretransformed
        // screen pixels.
        v[j] = { points[j * 2], points[j * 2 + 1], 0.1f, 1.0f, color, static_cast<float>(j % 2),
                 MirqStripV(vOffset, vDivisor, j) };
    }
    IDirect3DDevice9* device = m_graphic->GetDevice();
    if (FAILED(device->SetTexture(0, m_textures[slot].texture)) || FAILED(device->SetFVF(MIRQ_FVF_2D_TEX)) ||
        FAILED(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, n - 2, v, sizeof(MirqVertex2DTex)))) {
        return 0;
    }
    // The strip is counted as quads of four vertices: 6 points draw 4 triangles and add (6 + 2) /
    // 4 = 2, and 3 points add 1.
    m_quadCount += (n + 2) / 4;
    return 1;
}

int CMirqSprite::DrawClosedStrip(int slot, int n, const float* points, float u0, float v0, float u1, float v1,
                                 uint8_t blend, uint32_t alpha, D3DCOLOR color)
{
    if (int code = CheckSlot(slot)) {
        return code;
    }
    // Two vertices more than the points are staged, hence n + 2.
    if (alpha == 0 || !points || n < kMinStripPoints || !QuadsFit(n + 2)) {
        return 0;
    }
    m_graphic->SetBlendMode(blend, alpha);
    MirqVertex2DTex* v = &m_quads[m_quadCount * 4];
    for (int j = 0; j < n; ++j) {
        v[j] = { points[j * 2], points[j * 2 + 1], 0.1f, 1.0f, color, MirqClosedStripU(u0, u1, j, n),
                 v0 + (v1 - v0) * static_cast<float>(j % 2) };
    }
    // The first two points are repeated with u = u1 to close the ring; n + 2 vertices then draw n
    // triangles.
    v[n] = { points[0], points[1], 0.1f, 1.0f, color, u1, v0 };
    v[n + 1] = { points[2], points[3], 0.1f, 1.0f, color, u1, v1 };
    IDirect3DDevice9* device = m_graphic->GetDevice();
    // With D3DCULL_CW, triangles whose corners wind clockwise on screen are dropped for this draw
    // only.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    bool drawn = SUCCEEDED(device->SetTexture(0, m_textures[slot].texture)) &&
                 SUCCEEDED(device->SetFVF(MIRQ_FVF_2D_TEX)) &&
                 SUCCEEDED(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, n, v, sizeof(MirqVertex2DTex)));
    // Left culling counter-clockwise triangles, whatever happened.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    if (!drawn) {
        return 0;
    }
    // 6 points stage 8 vertices and are counted as (6 + 2) / 4 + 1 = 3 quads.
    m_quadCount += (n + 2) / 4 + 1;
    return 1;
}

int CMirqSprite::DrawStrip3D(int slot, int n, const float* points, int vOffset, int vDivisor, uint8_t blend,
                             uint32_t alpha, D3DCOLOR color)
{
    if (int code = CheckSlot(slot)) {
        return code;
    }
    if (alpha == 0 || !m_vertexBuffer3D || !points || n < kMinStripPoints || !m_graphic->GetDevice()) {
        return 0;
    }
    int first = m_quad3DCount * 4;
    // Room is counted in vertices: m_capacity3D less the four vertices per 3D quad already drawn.
    if (n > m_capacity3D - first) {
        return 0;
    }
    m_graphic->SetBlendMode(blend, alpha);
    MirqVertex3DTex* v = &m_vertices3D[first];
    for (int j = 0; j < n; ++j) {
        v[j] = { points[j * 3], points[j * 3 + 1], points[j * 3 + 2], color, static_cast<float>(j % 2),
                 MirqStripV(vOffset, vDivisor, j) };
    }
    IDirect3DDevice9* device = m_graphic->GetDevice();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // An identity world transform makes the (x, y, z) triples world coordinates; view and
    // projection stay as the device has them.
    device->SetTransform(D3DTS_WORLD, &identity);
    if (FAILED(device->SetTexture(0, m_textures[slot].texture))) {
        return 0;
    }
    UINT offset = first * sizeof(MirqVertex3DTex);
    UINT size = n * sizeof(MirqVertex3DTex);
    void* locked = nullptr;
    // Only the strip's own byte span is locked and filled, at its staging offset. That offset then
    // goes to SetStreamSource, so DrawPrimitive starts at vertex 0.
    if (FAILED(m_vertexBuffer3D->Lock(offset, size, &locked, 0))) {
        return 0;
    }
    std::memcpy(locked, v, size);
    m_vertexBuffer3D->Unlock();
    if (FAILED(device->SetFVF(MIRQ_FVF_3D_TEX)) ||
        FAILED(device->SetStreamSource(0, m_vertexBuffer3D, offset, sizeof(MirqVertex3DTex))) ||
        FAILED(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, n - 2))) {
        return 0;
    }
    m_quad3DCount += (n + 2) / 4;
    return 1;
}

int CMirqSprite::DrawLineStrip(int n, const float* points, D3DCOLOR color, uint8_t blend, uint32_t alpha)
{
    if (n < 3 || !points || !m_planes || !m_graphic || !m_graphic->GetDevice()) {
        return 0;
    }
    // n + 1 vertices are needed, because the outline is closed by repeating the first point,
    // giving n segments.
    if (n + 1 > m_planeCapacity - m_planeCount) {
        return 0;
    }
    m_graphic->SetBlendMode(blend, alpha);
    MirqVertex2D* v = &m_planes[m_planeCount];
    for (int j = 0; j < n; ++j) {
        v[j] = { points[j * 2], points[j * 2 + 1], 0.1f, 1.0f, color };
    }
    v[n] = v[0];
    IDirect3DDevice9* device = m_graphic->GetDevice();
    // Fill mode is restored to solid whether or not the draw succeeds; the texture is cleared, so
    // only the vertex colour shows.
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    bool drawn = SUCCEEDED(device->SetTexture(0, nullptr)) && SUCCEEDED(device->SetFVF(MIRQ_FVF_2D)) &&
                 SUCCEEDED(device->DrawPrimitiveUP(D3DPT_LINESTRIP, n, v, sizeof(MirqVertex2D)));
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    if (!drawn) {
        return 0;
    }
    m_planeCount += n + 1;
    return 1;
}

int CMirqSprite::DrawBox(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                         D3DCOLOR color, uint8_t blend, uint32_t alpha)
{
    // Corners join in the order given and back to the first, so they must go round the box, e.g.
    // (0,0), (10,0), (10,10), (0,10).
    const float points[8] = { x0, y0, x1, y1, x2, y2, x3, y3 };
    return DrawLineStrip(4, points, color, blend, alpha);
}

int CMirqSprite::DrawChar(int slot, float x, float y, float scaleX, float scaleY, float angle, char c,
                          D3DCOLOR color, uint8_t blend, uint32_t alpha)
{
    if (int code = CheckSlot(slot)) {
        return code;
    }
    // Returns 0, not an error code, when four vertices do not fit or c has no glyph cell.
    if (!QuadsFit(4)) {
        return 0;
    }
    m_graphic->SetBlendMode(blend, alpha);
    float u0, v0, u1, v1;
    if (!MirqGlyphCell(c, &u0, &v0, &u1, &v1)) {
        return 0;
    }
    const MirqTextureRecord& r = m_textures[slot];
    MirqPoint2 corners[4];
    // The font sheet is 16 cells across and 8 down: a 256×128 texture gives 16×16-pixel glyphs
    // before scaling.
    MirqCenteredQuad(corners, x, y, r.width / 16 * scaleX, r.height / 8 * scaleY, angle);
    InsetHalfTexel(slot, &u0, &v0, &u1, &v1);
    HRESULT hr = DrawStagedQuad(r.texture, corners, u0, v0, u1, v1, color);
    // A failed draw returns the device's negative HRESULT, which callers can tell apart from 0 and
    // 1.
    if (FAILED(hr)) {
        return hr;
    }
    m_graphic->SetColorFactorMode(MirqColorTextureDiffuse, 0);
    return 1;
}

int CMirqSprite::DrawString(int slot, float x, float y, float scaleX, float scaleY, float angle, const char* text,
                            D3DCOLOR color, uint8_t blend, uint32_t alpha, float advance, uint8_t align)
{
    if (int code = CheckSlot(slot)) {
        return code;
    }
    if (!text) {
        return 1;
    }
    if (advance == 0.0f) {
        advance = MIRQ_TEXT_DEFAULT_ADVANCE;
    }
    float lineHeight = m_textures[slot].height / 8;
    // A sprite without a window (the effect system's) has no width to wrap at.
    float wrapWidth = m_window ? static_cast<float>(m_window->GetWidth()) : 0.0f;
    std::vector<MirqGlyphPlace> glyphs;
    MirqLayoutText(&glyphs, text, x, y, advance, lineHeight, wrapWidth, align);
    for (const MirqGlyphPlace& g : glyphs) {
        // DrawChar's results are ignored, so a glyph that fails does not stop the rest, and the
        // string still returns 1.
        DrawChar(slot, g.x, g.y, scaleX, scaleY, angle, g.c, color, blend, alpha);
    }
    return 1;
}

int CMirqSprite::CreateFont(const char* face, int width, int height, ID3DXFont** font)
{
    if (!font || !m_graphic || !m_graphic->GetDevice()) {
        return 0;
    }
    // The face is Shift-JIS: the wide call names it right under any system code page.
    wchar_t wideFace[LF_FACESIZE] = L"";
    // A null face leaves the name empty. The last element is forced to NUL, so the name stays
    // terminated whatever the conversion writes.
    if (face) {
        MultiByteToWideChar(932, 0, face, -1, wideFace, LF_FACESIZE);
        wideFace[LF_FACESIZE - 1] = L'\0';
    }
    // Height comes before width here; the font has one mip level, no italic, the Shift-JIS
    // character set and fixed pitch.
    HRESULT hr = D3DXCreateFontW(m_graphic->GetDevice(), height, width, FW_DONTCARE, 1, FALSE, SHIFTJIS_CHARSET,
                                 OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, wideFace, font);
    return SUCCEEDED(hr) ? 1 : 0;
}

// 2D drawing: a table of textures addressed by slot number, textured quads, strips,
// outlines and bitmap-font text in screen pixels, and the D3DX font made for a caller.
#pragma once
#include "MirqGraphic.h"

#include <cstdint>

class CMirqWindowBase;
struct MirqPoint2;

// DrawRect's anchor bits: which edge sits at the point; centred without bits.
// Bit 1 wins over bit 4 and bit 2 over bit 8.
enum MirqAnchor : uint8_t {
    MirqAnchorCenter = 0,
    MirqAnchorLeft = 1,
    MirqAnchorTop = 2,
    MirqAnchorRight = 4,
    MirqAnchorBottom = 8,
};

// DrawString's alignment of the text as a block, by its widest line.
enum MirqTextAlign : uint8_t {
    MirqTextAlignLeft = 0,
    MirqTextAlignRight = 1,
    MirqTextAlignCenter = 2,
};

struct MirqVertex2DTex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

struct MirqVertex2D {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE
    float x, y, z, rhw;
    D3DCOLOR color;
};

struct MirqVertex3DTex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

struct MirqVertex3D {  // D3DFVF_XYZ | D3DFVF_DIFFUSE
    float x, y, z;
    D3DCOLOR color;
};

const DWORD MIRQ_FVF_2D_TEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const DWORD MIRQ_FVF_2D = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
const DWORD MIRQ_FVF_3D_TEX = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const DWORD MIRQ_FVF_3D = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct MirqTextureRecord {
    IDirect3DTexture9* texture;  // null for an empty slot
    float width;                 // size of the picture in the file
    float height;
    float invWidth;
    float invHeight;
    int32_t byteSize;
};

// Bytes per pixel of a picture file's format; 0 for a format not in the table.
int MirqFormatBytesPerPixel(D3DFORMAT format);

class CMirqSprite {
public:
    CMirqSprite(CMirqWindowBase* window, CMirqGraphic* graphic);
    ~CMirqSprite();

    // Tables and loading.
    int InitTextre(int count);
    int InitVertexSprite(int quads);
    int InitVertexPlane(int vertices);
    int InitVertexBuffer(int vertices);
    int InitVertexBufferNoTex(int vertices);
    int ReadGraphicEx(int slot, const char* file);
    int ReadGraphicEx(IDirect3DTexture9** texture, const char* file);
    int ReleaseGraphicIndex(int slot);
    int ReleaseGraphic(int first);
    void Release();
    void ResetDrawCount();
    int InsetHalfTexel(int slot, float* u0, float* v0, float* u1, float* v1);

    // Quads. blend is a MirqBlendMode, anchor a set of MirqAnchor bits.
    int Draw(int slot, float x, float y, float scaleX, float scaleY, float angle, uint8_t blend,
             uint32_t alpha, D3DCOLOR color);
    int DrawRect(int slot, float x, float y, float u0, float v0, float u1, float v1, float scaleX,
                 float scaleY, float angle, uint8_t blend, uint32_t alpha, D3DCOLOR color, uint8_t anchor);
    int DrawRectUV(int slot, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                   float v1, uint8_t blend, uint32_t alpha, D3DCOLOR color);
    int DrawQuadUV(int slot, float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                   float y3, float u0, float v0, float u1, float v1, uint8_t blend, uint32_t alpha,
                   D3DCOLOR color);
    int DrawTexture(IDirect3DTexture9* texture, float width, float height, float x, float y,
                    float scaleX, float scaleY, float angle, uint8_t blend, uint32_t alpha, D3DCOLOR color);
    int DrawTextureRect(IDirect3DTexture9* texture, float width, float height, float x, float y,
                        float u0, float v0, float u1, float v1, float scaleX, float scaleY,
                        float angle, uint8_t blend, uint32_t alpha, D3DCOLOR color);

    // Strips, outlines and text. points are (x, y) pairs, or (x, y, z) triples for 3D.
    int DrawStrip(int slot, int n, const float* points, int vOffset, int vDivisor, uint8_t blend,
                  uint32_t alpha, D3DCOLOR color);
    int DrawClosedStrip(int slot, int n, const float* points, float u0, float v0, float u1, float v1,
                        uint8_t blend, uint32_t alpha, D3DCOLOR color);
    int DrawStrip3D(int slot, int n, const float* points, int vOffset, int vDivisor, uint8_t blend,
                    uint32_t alpha, D3DCOLOR color);
    int DrawLineStrip(int n, const float* points, D3DCOLOR color, uint8_t blend, uint32_t alpha);
    int DrawBox(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                D3DCOLOR color, uint8_t blend, uint32_t alpha);
    int DrawChar(int slot, float x, float y, float scaleX, float scaleY, float angle, char c,
                 D3DCOLOR color, uint8_t blend, uint32_t alpha);
    int DrawString(int slot, float x, float y, float scaleX, float scaleY, float angle, const char* text,
                   D3DCOLOR color, uint8_t blend, uint32_t alpha, float advance, uint8_t align);
    // Face name in Shift-JIS; the caller owns the font.
    int CreateFont(const char* face, int width, int height, ID3DXFont** font);

    int GetSlotCount() const { return m_slotCount; }
    const MirqTextureRecord* GetRecord(int slot) const;
    int GetQuadCount() const { return m_quadCount; }
    int GetQuadCapacity() const { return m_quadCapacity; }
    int GetPlaneCount() const { return m_planeCount; }
    int GetPlaneCapacity() const { return m_planeCapacity; }
    int Get3DQuadCount() const { return m_quad3DCount; }

private:
    CMirqSprite(const CMirqSprite&) = delete;
    CMirqSprite& operator=(const CMirqSprite&) = delete;

    int CheckSlot(int slot) const;
    bool QuadsFit(int vertices) const;
    // Four corners; S_OK when drawn (and counted), else the device's error.
    HRESULT DrawStagedQuad(IDirect3DTexture9* texture, const MirqPoint2* corners, float u0, float v0,
                           float u1, float v1, D3DCOLOR color);

    int m_slotCount;
    MirqTextureRecord* m_textures;
    MirqVertex2DTex* m_quads;   // quad capacity × 4 vertices
    MirqVertex2D* m_planes;
    int m_quadCapacity;
    int m_planeCapacity;
    IDirect3DVertexBuffer9* m_vertexBuffer3D;
    IDirect3DVertexBuffer9* m_vertexBuffer3DNoTex;
    MirqVertex3DTex* m_vertices3D;
    int m_capacity3D;
    int m_capacity3DNoTex;
    int m_quad3DCount;
    int m_quadCount;
    int m_planeCount;
    CMirqWindowBase* m_window;
    CMirqGraphic* m_graphic;
};

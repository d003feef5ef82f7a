// Two screen-sized render-target textures used in turn: after each frame's composite the
// roles swap, so the second one always holds the previous frame's picture.
#pragma once
#include "MirqGraphic.h"

class CMirqSprite;

// Holds raw texture and surface pointers next to each other, so copying and assignment are
// disabled; this way two objects never hold the same interfaces.
class CMirqRenderTargetPair {
public:
    // Keeps the graphic and sprite pointers it is given; the sprite type is only forward-declared
    // because the class stores it only as a pointer.
    CMirqRenderTargetPair(CMirqGraphic* graphic, CMirqSprite* sprite);
    ~CMirqRenderTargetPair();

    // Takes whole pixels, while the stored size and its getters are floats.
    void Create(int width, int height);
    void Swap();
    void Draw(float x, float y, float scale, int alpha);
    void Present(float x, float y, IDirect3DSurface9* source, D3DCOLOR color);
    void PresentRect(float x, float y, float left, float top, float right, float bottom,
                     IDirect3DSurface9* source, D3DCOLOR color);
    void Release();

    IDirect3DTexture9* GetFirstTexture() const { return m_firstTexture; }
    IDirect3DSurface9* GetFirstSurface() const { return m_firstSurface; }
    IDirect3DTexture9* GetSecondTexture() const { return m_secondTexture; }
    IDirect3DSurface9* GetSecondSurface() const { return m_secondSurface; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }

private:
    CMirqRenderTargetPair(const CMirqRenderTargetPair&) = delete;
    CMirqRenderTargetPair& operator=(const CMirqRenderTargetPair&) = delete;

    // These private steps come in a pair around the composite that Present and PresentRect draw.
    void BeginComposite(IDirect3DSurface9* source, D3DCOLOR color);
    void EndComposite();

    CMirqGraphic* m_graphic;
    CMirqSprite* m_sprite;
    // Each texture is kept together with its surface, so one can be drawn and the other used as a
    // render target without looking either up again.
    IDirect3DTexture9* m_firstTexture;
    IDirect3DSurface9* m_firstSurface;
    IDirect3DTexture9* m_secondTexture;
    IDirect3DSurface9* m_secondSurface;
    float m_width;
    float m_height;
};

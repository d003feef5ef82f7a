/*
 * Keeps two render-target textures of one size. Swap exchanges them and makes the new first
 * surface render target 0, and Draw blends the second texture onto the current target with a
 * constant alpha. Present and PresentRect copy a source surface into the first, switch render
 * target 0 to null, clear to opaque black, and draw the first texture tinted by a texture-factor
 * colour. EndComposite then puts back texture-diffuse mode.
 */
#include "MirqRenderTargetPair.h"

#include "MirqSprite.h"

CMirqRenderTargetPair::CMirqRenderTargetPair(CMirqGraphic* graphic, CMirqSprite* sprite)
    : m_graphic(graphic), m_sprite(sprite), m_firstTexture(nullptr), m_firstSurface(nullptr),
      m_secondTexture(nullptr), m_secondSurface(nullptr), m_width(0.0f), m_height(0.0f)
{
}

CMirqRenderTargetPair::~CMirqRenderTargetPair()
{
    Release();
}

void CMirqRenderTargetPair::Create(int width, int height)
{
    Release();
    // Stops at the first failure. Width and height are set only when both targets exist, so until
    // then Draw and Present pass a size of 0.
    if (m_graphic->CreateRenderTarget(&m_firstTexture, &m_firstSurface, width, height) != 1) {
        return;
    }
    if (m_graphic->CreateRenderTarget(&m_secondTexture, &m_secondSurface, width, height) != 1) {
        return;
    }
    m_width = static_cast<float>(width);
    m_height = static_cast<float>(height);
}

void CMirqRenderTargetPair::Swap()
{
    IDirect3DTexture9* texture = m_firstTexture;
    IDirect3DSurface9* surface = m_firstSurface;
    m_firstTexture = m_secondTexture;
    m_firstSurface = m_secondSurface;
    m_secondTexture = texture;
    m_secondSurface = surface;
    m_graphic->SetRenderTarget(0, m_firstSurface);
}

void CMirqRenderTargetPair::Draw(float x, float y, float scale, int alpha)
{
    // alpha is cast to unsigned without a range check and used as the constant alpha; scale
    // applies to both axes.
    m_sprite->DrawTexture(m_secondTexture, m_width, m_height, x, y, scale, scale, 0.0f, MirqBlendAlphaConstAlpha,
                          static_cast<uint32_t>(alpha), 0xFFFFFFFF);
}

void CMirqRenderTargetPair::BeginComposite(IDirect3DSurface9* source, D3DCOLOR color)
{
    IDirect3DDevice9* device = m_graphic->GetDevice();
    if (source && m_firstSurface && device) {
        // Stretches the whole source over the whole first surface with no filtering; it is skipped
        // if any of source, first surface or device is missing.
        device->StretchRect(source, nullptr, m_firstSurface, nullptr, D3DTEXF_NONE);
    }
    m_graphic->SetRenderTarget(0, nullptr);
    m_graphic->RenderClear(0xFF000000, 1.0f, 0);
    // color stays the texture factor for every draw until EndComposite.
    m_graphic->SetColorFactorMode(MirqColorTextureFactor, color);
}

void CMirqRenderTargetPair::EndComposite()
{
    m_graphic->SetColorFactorMode(MirqColorTextureDiffuse, 0xFF);
}

void CMirqRenderTargetPair::Present(float x, float y, IDirect3DSurface9* source, D3DCOLOR color)
{
    BeginComposite(source, color);
    m_sprite->DrawTexture(m_firstTexture, m_width, m_height, x, y, 1.0f, 1.0f, 0.0f, MirqBlendAlpha, 255,
                          0xFFFFFFFF);
    EndComposite();
}

void CMirqRenderTargetPair::PresentRect(float x, float y, float left, float top, float right, float bottom,
                                        IDirect3DSurface9* source, D3DCOLOR color)
{
    BeginComposite(source, color);
    m_sprite->DrawTextureRect(m_firstTexture, m_width, m_height, x, y, left, top, right, bottom, 1.0f, 1.0f, 0.0f,
                              MirqBlendAlpha, 255, 0xFFFFFFFF);
    EndComposite();
}

void CMirqRenderTargetPair::Release()
{
    MirqReleaseInterface(m_firstTexture);
    MirqReleaseInterface(m_secondTexture);
    MirqReleaseInterface(m_firstSurface);
    MirqReleaseInterface(m_secondSurface);
}

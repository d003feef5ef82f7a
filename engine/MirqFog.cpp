/*
 * Keeps fog colour, start, end and density and writes them to the graphic's device as linear
 * per-vertex, range-based fog on Enable. The setters and Reset change only the stored values, so a
 * change reaches the device at the next Enable. Enable and Disable do nothing while there is no
 * graphic or no device.
 */
#include "MirqFog.h"

#include <cstring>

namespace {

// Copies the float's bits into a DWORD, the form SetRenderState takes for fog start, end and
// density; memcpy keeps the reinterpretation within the language's aliasing rules.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

// Starts as after Reset, so an Enable before any range is set fogs everything.
CMirqFog::CMirqFog(CMirqGraphic* graphic)
    : m_graphic(graphic), m_start(0.0f), m_end(0.0f), m_density(1.0f), m_color(MIRQ_FOG_DEFAULT_COLOR)
{
}

void CMirqFog::SetColor(D3DCOLOR color)
{
    m_color = color;
}

void CMirqFog::Reset()
{
    m_start = 0.0f;
    m_end = 0.0f;
    m_density = 1.0f;
}

void CMirqFog::SetRange(float start, float end, float density)
{
    m_start = start;
    m_end = end;
    m_density = density;
}

void CMirqFog::Enable()
{
    IDirect3DDevice9* device = m_graphic ? m_graphic->GetDevice() : nullptr;
    if (!device) {
        return;
    }
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, m_color);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(m_start));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(m_end));
    device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(m_density));
    device->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
}

void CMirqFog::Disable()
{
    IDirect3DDevice9* device = m_graphic ? m_graphic->GetDevice() : nullptr;
    if (!device) {
        return;
    }
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
}

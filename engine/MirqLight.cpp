/*
 * Keeps an array of Direct3D 9 light records and copies them into the device's light slots, slot i
 * taking record i. Create sizes the array, SetDirectional or SetLight fill records, and Enable
 * loads them and switches lighting on. The device is fetched from the graphic at each Enable or
 * Disable call.
 */
#include "MirqLight.h"

#include <cstring>
#include <new>

CMirqLight::CMirqLight(CMirqGraphic* graphic) : m_graphic(graphic), m_count(0), m_lights(nullptr)
{
}

CMirqLight::~CMirqLight()
{
    Release();
}

void CMirqLight::Create(int count)
{
    // Any earlier array goes first, so a failed allocation or a non-positive count leaves no
    // lights rather than the old ones.
    Release();
    if (count <= 0) {
        return;
    }
    m_lights = new (std::nothrow) D3DLIGHT9[count]();
    if (m_lights) {
        m_count = count;
    }
}

void CMirqLight::SetDirectional(int index, const D3DCOLORVALUE* diffuse, const D3DCOLORVALUE* specular,
                                const D3DCOLORVALUE* ambient, const D3DVECTOR* direction)
{
    if (!m_lights || index < 0 || index >= m_count) {
        return;
    }
    D3DLIGHT9& light = m_lights[index];
    // Zeroing first leaves every field this light type does not use, such as position, range and
    // attenuation, at 0.
    std::memset(&light, 0, sizeof(light));
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = *direction;
    light.Diffuse = *diffuse;
    light.Specular = *specular;
    light.Ambient = *ambient;
}

void CMirqLight::SetLight(int index, D3DCOLORVALUE diffuse, D3DCOLORVALUE specular, D3DCOLORVALUE ambient,
                          D3DVECTOR direction)
{
    if (!m_lights || index < 0 || index >= m_count) {
        return;
    }
    SetDirectional(index, &diffuse, &specular, &ambient, &direction);
}

void CMirqLight::Enable()
{
    IDirect3DDevice9* device = m_graphic ? m_graphic->GetDevice() : nullptr;
    if (!m_lights || !device) {
        return;
    }
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0x00808080);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    // Records changed after this reach the device only at the next Enable.
    for (int i = 0; i < m_count; ++i) {
        device->SetLight(i, &m_lights[i]);
        device->LightEnable(i, TRUE);
    }
}

void CMirqLight::Disable()
{
    IDirect3DDevice9* device = m_graphic ? m_graphic->GetDevice() : nullptr;
    if (!m_lights || !device) {
        return;
    }
    // Walks the current count, so Disable must come before Release or Create reset that count, or
    // the slots turned on by Enable stay on.
    for (int i = 0; i < m_count; ++i) {
        device->LightEnable(i, FALSE);
    }
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
}

void CMirqLight::Release()
{
    delete[] m_lights;
    m_lights = nullptr;
    m_count = 0;
}

const D3DLIGHT9* CMirqLight::GetRecord(int index) const
{
    if (!m_lights || index < 0 || index >= m_count) {
        return nullptr;
    }
    return &m_lights[index];
}

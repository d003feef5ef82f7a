#include "MirqCamera.h"

// The view starts as identity, so an Apply before the first UpdateView is defined.
CMirqCamera::CMirqCamera(CMirqGraphic* graphic)
    : m_eye(0.0f, 0.0f, 0.0f), m_up(0.0f, 0.0f, 0.0f), m_lookAt(0.0f, 0.0f, 0.0f), m_graphic(graphic)
{
    D3DXMatrixIdentity(&m_view);
}

void CMirqCamera::Set(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt, const D3DXVECTOR3* up)
{
    m_eye = *eye;
    m_lookAt = *lookAt;
    m_up = *up;
}

int CMirqCamera::UpdateView()
{
    D3DXMatrixLookAtLH(&m_view, &m_eye, &m_lookAt, &m_up);
    return 1;
}

bool CMirqCamera::Apply()
{
    IDirect3DDevice9* device = m_graphic ? m_graphic->GetDevice() : nullptr;
    if (!device) {
        return false;
    }
    return SUCCEEDED(device->SetTransform(D3DTS_VIEW, &m_view));
}

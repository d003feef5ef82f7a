// A look-at camera: eye, up and look-at point, the left-handed view matrix built from
// them, and that matrix put on the device as its view transform.
#pragma once
#include "MirqGraphic.h"

class CMirqCamera {
public:
    explicit CMirqCamera(CMirqGraphic* graphic);
    ~CMirqCamera() {}

    void Set(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt, const D3DXVECTOR3* up);
    int UpdateView();
    bool Apply();

    D3DXVECTOR3* GetEye() { return &m_eye; }
    D3DXVECTOR3* GetUp() { return &m_up; }
    D3DXVECTOR3* GetLookAt() { return &m_lookAt; }
    D3DXMATRIX* GetViewMatrix() { return &m_view; }

private:
    D3DXVECTOR3 m_eye;
    D3DXVECTOR3 m_up;
    D3DXVECTOR3 m_lookAt;
    D3DXMATRIX m_view;
    CMirqGraphic* m_graphic;
};

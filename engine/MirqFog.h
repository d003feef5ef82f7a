// Fixed-function vertex-fog settings, pushed to the device by Enable.
#pragma once
#include "MirqGraphic.h"

// The constructor's starting colour; Reset leaves whatever colour is set.
const D3DCOLOR MIRQ_FOG_DEFAULT_COLOR = 0xFF98B2B1;

class CMirqFog {
public:
    explicit CMirqFog(CMirqGraphic* graphic);

    void SetColor(D3DCOLOR color);
    void Reset();
    void SetRange(float start, float end, float density);
    void Enable();
    void Disable();

    float GetStart() const { return m_start; }
    float GetEnd() const { return m_end; }
    float GetDensity() const { return m_density; }
    D3DCOLOR GetColor() const { return m_color; }

private:
    // Not owned and may be null, in which case Enable and Disable do nothing.
    CMirqGraphic* m_graphic;
    float m_start;
    float m_end;
    float m_density;
    D3DCOLOR m_color;
};

// A set of directional lights put on the device, and lighting switched on and off.
#pragma once
#include "MirqGraphic.h"

#include <cstdint>

// Owns the light records but not the graphic, which is never deleted here. A null graphic, or one
// with no device, makes Enable and Disable return at once.
class CMirqLight {
public:
    explicit CMirqLight(CMirqGraphic* graphic);
    ~CMirqLight();

    void Create(int count);
    void SetDirectional(int index, const D3DCOLORVALUE* diffuse, const D3DCOLORVALUE* specular,
                        const D3DCOLORVALUE* ambient, const D3DVECTOR* direction);
    void SetLight(int index, D3DCOLORVALUE diffuse, D3DCOLORVALUE specular, D3DCOLORVALUE ambient,
                  D3DVECTOR direction);
    void Enable();
    void Disable();
    void Release();

    int GetCount() const { return m_count; }
    // Null for an index outside 0 to count minus 1, or when no array exists.
    const D3DLIGHT9* GetRecord(int index) const;

private:
    CMirqLight(const CMirqLight&) = delete;
    CMirqLight& operator=(const CMirqLight&) = delete;

    CMirqGraphic* m_graphic;
    int32_t m_count;
    D3DLIGHT9* m_lights;
};

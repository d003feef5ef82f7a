// Base of the game objects that stand in the 3D scene: world placement and motion,
// the world matrix built from them, the projected screen position and a scratch array.
#pragma once
#include "VRKTSceneBase.h"

#include <cstdint>

class CVRKTObjBase : public CVRKTSceneBase {
public:
    CVRKTObjBase();  // for objects built in arrays; the owner supplies the application
    explicit CVRKTObjBase(CVRKT* app);
    // Frees the work array with this class's Release, whatever a derived one does.
    ~CVRKTObjBase() override;

    int Release() override;

    // Each copies three components; a null pointer changes nothing.
    void SetPosition(const D3DXVECTOR3* position);
    void SetSpeed(const D3DXVECTOR3* speed);
    void SetAccel(const D3DXVECTOR3* accel);
    void SetScale(const D3DXVECTOR3* scale);
    void SetRotation(const D3DXVECTOR3* rotation);
    void SetScreenPos(const float* screen);  // x, y

    // The fields themselves, read and changed in place.
    D3DXVECTOR3* GetPosition() { return &m_position; }
    D3DXVECTOR3* GetSpeed() { return &m_speed; }
    D3DXVECTOR3* GetRotation() { return &m_rotation; }
    float* GetScreenPos() { return m_screenPos; }
    const D3DXMATRIX* GetWorldMatrix() const { return &m_world; }

    // Frees the work array (through the virtual Release) and makes n zeroed entries.
    int AllocWork(int n);
    int32_t GetWorkCount() const { return m_workCount; }
    // The screen position of the world position under the given view.
    void Project(const D3DXMATRIX* view);
    void UpdateWorldMatrix();

protected:
    float m_screenPos[2];
    D3DXVECTOR3 m_position;
    D3DXVECTOR3 m_previousPosition;
    D3DXVECTOR3 m_speed;
    D3DXVECTOR3 m_accel;
    D3DXVECTOR3 m_scale;
    D3DXVECTOR3 m_rotation;  // degrees: pitch x, yaw y, roll z
    D3DXMATRIX m_world;
    int32_t* m_work;
    int32_t m_workCount;

private:
    void Clear();
};

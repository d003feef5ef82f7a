#include "VRKTBGControl.h"

CVRKTBGControl::CVRKTBGControl(CVRKT* app, CVRKTStage* stage)
    : CVRKTObjBase(app), m_stage(stage), m_camera(nullptr), m_keys(nullptr), m_lattice(nullptr),
      m_cables(), m_cableNormal(nullptr), m_structNormal(nullptr), m_keyCount(0)
{
}

CVRKTBGControl::~CVRKTBGControl()
{
}

bool CVRKTBGControl::LoadCameraTrack(const char*)
{
    return false;
}

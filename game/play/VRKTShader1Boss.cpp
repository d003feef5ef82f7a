/*
 * Adds a frame-time parameter to the environment-mapped shader: its handle is looked up after the
 * base class's handles, and SetTime records the time and uploads it.
 */
#include "VRKTShader1Boss.h"

CVRKTShader1Boss::CVRKTShader1Boss(CMirqGraphic* graphic) : CMirqShaderEnv(graphic), m_time(0), m_timeHandle(nullptr)
{
}

CVRKTShader1Boss::~CVRKTShader1Boss()
{
}

int CVRKTShader1Boss::GetParameterHandles()
{
    CMirqShaderEnv::GetParameterHandles();
    m_timeHandle = m_effect ? m_effect->GetParameterByName(nullptr, "g_Time") : nullptr;
    return 1;
}

void CVRKTShader1Boss::SetTime(int frames)
{
    if (!m_effect) {
        return;
    }
    m_time = frames;
    m_effect->SetFloat(m_timeHandle, static_cast<float>(frames));
}

#include "VRKTShader1Boss.h"

CVRKTShader1Boss::CVRKTShader1Boss(CMirqGraphic* graphic) : CMirqShaderEnv(graphic), m_time(0), m_timeHandle(nullptr)
{
}

CVRKTShader1Boss::~CVRKTShader1Boss()
{
}

void CVRKTShader1Boss::SetTime(int)
{
}

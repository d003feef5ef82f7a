// The boss enemies' shader: the environment-mapped model shader with a time parameter.
// A stand-in for now: the time parameter is filled in later.
#pragma once
#include "MirqShader.h"

#include <cstdint>

class CVRKTShader1Boss : public CMirqShaderEnv {
public:
    explicit CVRKTShader1Boss(CMirqGraphic* graphic);
    ~CVRKTShader1Boss() override;

    void SetTime(int frames);

protected:
    int32_t m_time;
    D3DXHANDLE m_timeHandle;
};

// The boss enemies' shader: the environment-mapped model shader with a time in frames,
// which its effect animates by.
#pragma once
#include "MirqShader.h"

#include <cstdint>

class CVRKTShader1Boss : public CMirqShaderEnv {
public:
    explicit CVRKTShader1Boss(CMirqGraphic* graphic);
    ~CVRKTShader1Boss() override;

    int GetParameterHandles() override;
    // Nothing without a loaded effect.
    void SetTime(int frames);

    int32_t GetTime() const { return m_time; }
    D3DXHANDLE GetTimeHandle() const { return m_timeHandle; }

protected:
    int32_t m_time;
    D3DXHANDLE m_timeHandle;
};

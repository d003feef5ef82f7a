// Effect-file shaders: one D3DX effect each, with the parameters of the model shaders.
// An object whose load failed stays usable: it runs nothing and its setters do nothing.
#pragma once
#include "MirqGraphic.h"

#include <cstdint>
#include <string>

const int MIRQ_SHADER_BONES = 30;  // bone inverses allocated at construction

class CMirqShaderCore {
public:
    explicit CMirqShaderCore(CMirqGraphic* graphic);

    virtual int GetParameterHandles();
    virtual int Begin();
    virtual int BeginPass();
    virtual int EndPass();
    virtual int End();
    // Virtual so that deleting a derived shader through a base pointer is defined.
    virtual ~CMirqShaderCore();

    int ReadShaderFile(const char* file, const char* technique);
    int CreateEffect(const char* file);
    int SetTechnique(const char* technique);
    bool IsValid() const { return m_effect != nullptr; }
    void CommitChanges();

    ID3DXEffect* GetEffect() const { return m_effect; }
    D3DXHANDLE GetTechnique() const { return m_technique; }

protected:
    // Whether every pass of the current technique has the shaders it names, as the device
    // sees them; else false and why.
    bool ConfirmPasses(std::string* why);

    CMirqGraphic* m_graphic;
    ID3DXEffect* m_effect;
    D3DXHANDLE m_technique;

private:
    CMirqShaderCore(const CMirqShaderCore&) = delete;
    CMirqShaderCore& operator=(const CMirqShaderCore&) = delete;
};

// The handles CMirqShaderBase looks up, in this order.
enum MirqShaderParam {
    MirqShaderWorld,
    MirqShaderWorldInv,
    MirqShaderBones,
    MirqShaderBonesInv,
    MirqShaderBoneCount,
    MirqShaderView,
    MirqShaderProj,
    MirqShaderTexture,
    MirqShaderLightDir1,
    MirqShaderLightDir2,
    MirqShaderDiffuse,
    MirqShaderAmbient,
    MirqShaderSpecular,
    MirqShaderPower,
    MirqShaderCameraPos,
    MirqShaderParamCount,
};

// Parameter names as the effect files must spell them, in MirqShaderParam order.
extern const char* const MirqShaderParamNames[MirqShaderParamCount];

class CMirqShaderBase : public CMirqShaderCore {
public:
    explicit CMirqShaderBase(CMirqGraphic* graphic);
    ~CMirqShaderBase() override;

    int GetParameterHandles() override;

    void SetWorld(const D3DXMATRIX* world);
    void SetBones(const D3DXMATRIX* bones, int count);
    void SetView(const D3DXMATRIX* view);
    void SetProjection(const D3DXMATRIX* projection);
    void SetLightDir(int index, const D3DXVECTOR4* direction);
    void SetDiffuse(const D3DXVECTOR4* color);
    void SetAmbient(const D3DXVECTOR4* color);
    void SetSpecular(const D3DXVECTOR4* color);
    void SetPower(float power);
    void SetCameraPos(const D3DXVECTOR4* position);
    void SetTexture(IDirect3DTexture9** texture);

    D3DXHANDLE GetParameterHandle(int param) const;

protected:
    D3DXMATRIX m_world;
    D3DXMATRIX m_worldInv;
    D3DXMATRIX* m_boneInverses;
    int m_boneInverseCapacity;  // grows past 30 for a mesh with more bones
    D3DXMATRIX m_view;
    D3DXMATRIX m_projection;
    D3DXVECTOR4 m_lightDir1;
    D3DXVECTOR4 m_lightDir2;
    D3DXVECTOR4 m_diffuse;
    D3DXVECTOR4 m_ambient;
    D3DXVECTOR4 m_specular;
    float m_power;
    D3DXVECTOR4 m_cameraPos;
    D3DXHANDLE m_handles[MirqShaderParamCount];
};

class CMirqShaderEnv : public CMirqShaderBase {
public:
    explicit CMirqShaderEnv(CMirqGraphic* graphic);
    ~CMirqShaderEnv() override;

    int GetParameterHandles() override;
    void SetEnvTexture(IDirect3DTexture9** texture);

    D3DXHANDLE GetEnvTextureHandle() const { return m_envTexture; }

protected:
    D3DXHANDLE m_envTexture;
};

class CMirqShaderPost : public CMirqShaderCore {
public:
    explicit CMirqShaderPost(CMirqGraphic* graphic);
    ~CMirqShaderPost() override;

    int GetParameterHandles() override;

    D3DXHANDLE GetTextureHandle() const { return m_texture; }

protected:
    D3DXHANDLE m_texture;
};

// One 3D model from an X file: its frame tree with mesh containers, optional animation
// sets on a D3DX animation controller, software skinning, and drawing with the
// fixed-function pipeline or through a model shader.
#pragma once
#include "MirqAllocateHierarchy.h"
#include "MirqGraphic.h"

#include <cstdint>

class CMirqShaderBase;
class CMirqWindowBase;

class CMirqModel {
public:
    CMirqModel(CMirqWindowBase* application, CMirqGraphic* graphic);
    ~CMirqModel();

    int LoadModelFile(const char* file);
    int SetAnimation(const char* name, float position);
    void UpdateAnimation(float time);
    void UpdateFrame();
    void Render(CMirqShaderBase* shader);
    int Release();
    int GenerateSkinnedMesh(MirqMeshContainer* container);

    // The owner writes the placement here before each update.
    D3DXMATRIX* GetWorld() { return &m_world; }
    MirqFrame* GetRootFrame() const { return m_root; }
    MirqFrame* FindFrame(const char* name) const;
    ID3DXAnimationController* GetAnimationController() const { return m_controller; }
    IDirect3DDevice9* GetDevice() const { return m_graphic ? m_graphic->GetDevice() : nullptr; }
    int GetCurrentTrack() const { return m_currentTrack; }
    uint32_t GetBoneBufferSize() const { return m_boneBufferSize; }
    bool IsLoaded() const { return m_loaded != 0; }

    int GetTrackCount() const;
    int FindAnimationSet(const char* name) const;
    bool EnableTrack(int track, bool enable);
    int LinkBones(MirqFrame* frame);
    void ComputeCombinedMatrices(MirqFrame* frame, const D3DXMATRIX* parent);
    void DrawFrameTree(MirqFrame* frame, CMirqShaderBase* shader);
    void DrawContainer(MirqMeshContainer* container, MirqFrame* frame, CMirqShaderBase* shader);

private:
    CMirqModel(const CMirqModel&) = delete;
    CMirqModel& operator=(const CMirqModel&) = delete;

    int SetUpAnimation(ID3DXAnimationController* loaded);
    void DrawSubsetWith(MirqMeshContainer* container, DWORD attribute, CMirqShaderBase* shader);

    D3DXMATRIX m_world;
    CMirqWindowBase* m_application;
    CMirqGraphic* m_graphic;
    int32_t m_currentTrack;
    uint32_t m_boneBufferSize;
    D3DXMATRIX* m_boneBuffer;
    MirqFrame* m_root;
    ID3DXAnimationController* m_controller;
    int32_t m_loaded;
};

/*
 * Loads D3DX effects and feeds them parameters. CreateEffect releases any earlier effect, reads
 * the file's bytes, classifies them, and refuses a binary file or a compiled effect that fails its
 * check; otherwise it hands the compiled bytes, or the text file's name, to D3DX. ReadShaderFile
 * then selects the technique by name, and ConfirmPasses has the device build every pass's shaders
 * and validate the technique, or the effect is dropped. The virtual GetParameterHandles lets each
 * subclass look up its own names, and it is re-run whenever the effect changes, so no handle
 * outlives its effect. Begin, End, the pass calls and every setter return early when there is no
 * effect.
 */
#include "MirqShader.h"

#include "MirqLog.h"
#include "MirqLogCodes.h"
#include "MirqShaderFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

namespace {

// The same context is used for both the success and the failure log entries.
const char* const kReadContext = "CMirqShaderCore::ReadShaderFile()";

D3DXHANDLE FindParameter(ID3DXEffect* effect, const char* name)
{
    // Without an effect every name gives a null handle, so running GetParameterHandles after a
    // release empties the handles.
    return effect ? effect->GetParameterByName(nullptr, name) : nullptr;
}

// A file that is not given to D3DX: why, with its name.
void LogRefused(const char* file, const std::string& why)
{
    // A fixed message, then the file name and the reason, each in brackets.
    std::string text = std::string("シェーダーファイルの中身が正しくありません。[") + file + "][" + why + "]";
    MirqLogCode(MIRQ_CODE_MESSAGE, nullptr, text.c_str());
}

// A file the device or D3DX would not take whole: the file, then what they said.
void LogNotTaken(const char* what, const char* file, const std::string& why)
{
    std::string text = std::string(what) + "[" + file + "][" + why + "]";
    MirqLogCode(MIRQ_CODE_MESSAGE, nullptr, text.c_str());
}

std::string Hex(HRESULT hr)
{
    char text[16];
    // A code is printed as 0x and eight upper-case hex digits, which fit the 16-byte buffer.
    std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// D3DX's messages on one line, cut at a length the log keeps readable.
std::string ErrorText(ID3DXBuffer* errors)
{
    // Without a buffer the result is empty, and the caller then leaves the text out.
    if (!errors || !errors->GetBufferPointer()) {
        return std::string();
    }
    const char* text = static_cast<const char*>(errors->GetBufferPointer());
    const size_t size = errors->GetBufferSize();
    std::string line;
    // Stops at the buffer's size, at a NUL or at 512 characters; CR, LF and tab become spaces so
    // that "a.fx(3): error\n" stays on one log line and, after trimming, reads "a.fx(3): error".
    for (size_t i = 0; i < size && text[i] != '\0' && line.size() < 512; ++i) {
        const char c = text[i];
        line += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

bool ReadBytes(const char* file, std::string* bytes)
{
    // Binary mode passes CR LF pairs and zero bytes to the classifier as they are.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only a hard read error counts as failure: an empty file gives empty bytes and true.
    return !in.bad();
}

} // namespace

// Index i fills m_handles[i], so this order must match the enum.
const char* const MirqShaderParamNames[MirqShaderParamCount] = {
    "g_world",       "g_world_inv",   "g_bones",        "g_bones_inv",   "g_bone_count",
    "g_view",        "g_proj",        "g_texture",      "g_light_dir1",  "g_light_dir2",
    "g_diffuse_clr", "g_ambient_clr", "g_specular_clr", "g_power",       "g_camera_pos",
};

CMirqShaderCore::CMirqShaderCore(CMirqGraphic* graphic) : m_graphic(graphic), m_effect(nullptr), m_technique(nullptr)
{
}

CMirqShaderCore::~CMirqShaderCore()
{
    MirqReleaseInterface(m_effect);
}

int CMirqShaderCore::GetParameterHandles()
{
    // The core effect has no parameters of its own; the subclasses supply them.
    return 1;
}

int CMirqShaderCore::Begin()
{
    if (!m_effect) {
        return 0;
    }
    // Flags of 0 ask D3DX to save device state here and restore it at End; the call order is
    // Begin, BeginPass, draw, EndPass, End.
    m_effect->Begin(nullptr, 0);
    return 1;
}

int CMirqShaderCore::BeginPass()
{
    if (!m_effect) {
        return 0;
    }
    // Always pass 0: only the technique's first pass is run.
    m_effect->BeginPass(0);
    return 1;
}

int CMirqShaderCore::EndPass()
{
    if (!m_effect) {
        return 0;
    }
    m_effect->EndPass();
    return 1;
}

int CMirqShaderCore::End()
{
    if (!m_effect) {
        return 0;
    }
    m_effect->End();
    return 1;
}

// Returns 1 with a usable effect, or 0 after a log entry with no effect kept.
int CMirqShaderCore::ReadShaderFile(const char* file, const char* technique)
{
    if (!CreateEffect(file)) {
        MirqLogCode(MIRQ_CODE_SHADER_READ_FAILED, kReadContext, file);
        return 0;
    }
    // The technique must be set first, because ConfirmPasses checks the current one; an unknown
    // name leaves m_technique null, and the check then uses whatever technique the effect reports
    // as current.
    SetTechnique(technique);
    // D3DX creates an effect even when the device refuses one of its shaders, and that pass
    // would then draw without it: such an effect is not loaded.
    std::string why;
    if (!ConfirmPasses(&why)) {
        LogNotTaken("シェーダーファイルのシェーダーをデバイスが作れません。", file, why);
        // The effect is dropped, and the handles are looked up again so none of them point into
        // the released effect.
        MirqReleaseInterface(m_effect);
        m_technique = nullptr;
        GetParameterHandles();
        MirqLogCode(MIRQ_CODE_SHADER_READ_FAILED, kReadContext, file);
        return 0;
    }
    GetParameterHandles();
    MirqLogCode(MIRQ_CODE_SHADER_READ, kReadContext, file);
    return 1;
}

int CMirqShaderCore::CreateEffect(const char* file)
{
    // Without a file name or a device this returns 0 before touching the current effect.
    IDirect3DDevice9* device = m_graphic ? m_graphic->GetDevice() : nullptr;
    if (!file || !device) {
        return 0;
    }
    // A failed load leaves nothing of an earlier effect: no technique, no handles.
    MirqReleaseInterface(m_effect);
    m_technique = nullptr;
    GetParameterHandles();
    // D3DX reads a compiled effect without comparing its offsets with its size, and the
    // device its shader code without a size: only one that passes the check reaches them,
    // and one that fails is logged with why. A text effect goes to D3DX's compiler by its
    // name, as it stands. A file that cannot be read here is not given to D3DX to try again.
    std::string bytes;
    if (!ReadBytes(file, &bytes)) {
        return 0;
    }
    // A text file never sets a reason here and always goes to D3DX.
    MirqShaderFileKind kind = MirqShaderFileKindOf(bytes.data(), bytes.size());
    std::string why;
    if (kind == MirqShaderFileBinary) {
        why = "the file holds a zero byte, which no effect text does, and has no compiled effect's tag";
    } else if (kind == MirqShaderFileCompiled) {
        // A compiled effect that fails the check leaves its reason in why.
        MirqCheckCompiledEffect(bytes.data(), bytes.size(), &why);
    }
    if (!why.empty()) {
        LogRefused(file, why);
        return 0;
    }
    ID3DXBuffer* errors = nullptr;
    HRESULT hr;
    // Compiled bytes are handed over from memory, so D3DX reads exactly the bytes that passed the
    // check.
    if (kind == MirqShaderFileCompiled) {
        hr = D3DXCreateEffect(device, bytes.data(), static_cast<UINT>(bytes.size()), nullptr, nullptr,
                              D3DXSHADER_DEBUG, nullptr, &m_effect, &errors);
    } else {
        hr = D3DXCreateEffectFromFileA(device, file, nullptr, nullptr, D3DXSHADER_DEBUG, nullptr, &m_effect, &errors);
    }
    if (FAILED(hr)) {
        std::string text = ErrorText(errors);
        // The log shows the code, then D3DX's text when there is any.
        LogNotTaken("シェーダーファイルをD3DXが読めません。", file, Hex(hr) + (text.empty() ? "" : " " + text));
        MirqReleaseInterface(errors);
        // The effect pointer is cleared, so nothing from the failed call is used.
        m_effect = nullptr;
        return 0;
    }
    // The buffer can hold warnings even after a success; it is released either way.
    MirqReleaseInterface(errors);
    GetParameterHandles();
    return 1;
}

// Every pass of the current technique has the shaders its states name: the device takes
// each one's code, and the technique validates.
bool CMirqShaderCore::ConfirmPasses(std::string* why)
{
    IDirect3DDevice9* device = m_graphic ? m_graphic->GetDevice() : nullptr;
    D3DXHANDLE technique = m_effect ? m_effect->GetCurrentTechnique() : nullptr;
    D3DXTECHNIQUE_DESC described;
    if (!device || !technique || FAILED(m_effect->GetTechniqueDesc(technique, &described))) {
        *why = "the effect has no technique to draw with";
        return false;
    }
    // This name starts every reason; an unnamed technique gives just "technique ".
    const std::string name = std::string("technique ") + (described.Name ? described.Name : "");
    for (UINT p = 0; p < described.Passes; ++p) {
        D3DXPASS_DESC pass;
        D3DXHANDLE handle = m_effect->GetPass(technique, p);
        if (!handle || FAILED(m_effect->GetPassDesc(handle, &pass))) {
            *why = name + ", pass " + std::to_string(p) + ": the effect does not describe it";
            return false;
        }
        // A pass is named by its own name, or else by its index, as in "technique Main, pass 1".
        const std::string where = name + ", pass " + (pass.Name && pass.Name[0] ? pass.Name : std::to_string(p));
        HRESULT hr = D3D_OK;
        if (pass.pVertexShaderFunction) {
            IDirect3DVertexShader9* shader = nullptr;
            // The shader is built only to see whether the device accepts its code, and is released
            // at once.
            hr = device->CreateVertexShader(pass.pVertexShaderFunction, &shader);
            MirqReleaseInterface(shader);
            if (FAILED(hr)) {
                *why = where + ": the device refuses its vertex shader (" + Hex(hr) + ")";
                return false;
            }
        }
        if (pass.pPixelShaderFunction) {
            IDirect3DPixelShader9* shader = nullptr;
            hr = device->CreatePixelShader(pass.pPixelShaderFunction, &shader);
            MirqReleaseInterface(shader);
            if (FAILED(hr)) {
                *why = where + ": the device refuses its pixel shader (" + Hex(hr) + ")";
                return false;
            }
        }
    }
    // ValidateTechnique runs only after every pass's shaders have been built, as a final check of
    // the whole technique.
    HRESULT hr = m_effect->ValidateTechnique(technique);
    if (FAILED(hr)) {
        *why = name + " does not validate on the device (" + Hex(hr) + ")";
        return false;
    }
    return true;
}

// Always returns 1; a null or unknown name leaves m_technique null and does not change the
// effect's current technique.
int CMirqShaderCore::SetTechnique(const char* technique)
{
    if (!m_effect) {
        return 1;
    }
    m_technique = technique ? m_effect->GetTechniqueByName(technique) : nullptr;
    if (m_technique) {
        m_effect->SetTechnique(m_technique);
    }
    return 1;
}

void CMirqShaderCore::CommitChanges()
{
    if (m_effect) {
        // Pushes parameter changes made after BeginPass to the device before the next draw.
        m_effect->CommitChanges();
    }
}

// Room for 30 bone inverses is allocated up front; the matrices start as identity, the colours and
// power at zero, and the camera position has w = 1.
CMirqShaderBase::CMirqShaderBase(CMirqGraphic* graphic)
    : CMirqShaderCore(graphic), m_boneInverses(new D3DXMATRIX[MIRQ_SHADER_BONES]),
      m_boneInverseCapacity(MIRQ_SHADER_BONES), m_diffuse(0.0f, 0.0f, 0.0f, 0.0f), m_ambient(0.0f, 0.0f, 0.0f, 0.0f),
      m_specular(0.0f, 0.0f, 0.0f, 0.0f), m_power(0.0f), m_cameraPos(0.0f, 0.0f, 0.0f, 1.0f), m_handles()
{
    D3DXMatrixIdentity(&m_world);
    D3DXMatrixIdentity(&m_worldInv);
    D3DXMatrixIdentity(&m_view);
    D3DXMatrixIdentity(&m_projection);
    m_lightDir1 = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    m_lightDir2 = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
}

CMirqShaderBase::~CMirqShaderBase()
{
    delete[] m_boneInverses;
}

int CMirqShaderBase::GetParameterHandles()
{
    for (int i = 0; i < MirqShaderParamCount; ++i) {
        // A name the effect does not declare gives a null handle for that parameter.
        m_handles[i] = FindParameter(m_effect, MirqShaderParamNames[i]);
    }
    return 1;
}

D3DXHANDLE CMirqShaderBase::GetParameterHandle(int param) const
{
    // An index outside the enum's range gives a null handle.
    if (param < 0 || param >= MirqShaderParamCount) {
        return nullptr;
    }
    return m_handles[param];
}

void CMirqShaderBase::SetWorld(const D3DXMATRIX* world)
{
    if (!m_effect) {
        return;
    }
    // The pointer is dereferenced without a check, so it must not be null; the inverse is
    // recomputed on every call.
    m_world = *world;
    m_effect->SetMatrix(m_handles[MirqShaderWorld], &m_world);
    D3DXMatrixInverse(&m_worldInv, nullptr, &m_world);
    m_effect->SetMatrix(m_handles[MirqShaderWorldInv], &m_worldInv);
}

void CMirqShaderBase::SetBones(const D3DXMATRIX* bones, int count)
{
    // A negative count or a null array sends nothing.
    if (!m_effect || !bones || count < 0) {
        return;
    }
    // A mesh with more bones than the array holds gets a larger one.
    if (count > m_boneInverseCapacity) {
        D3DXMATRIX* grown = new (std::nothrow) D3DXMATRIX[count];
        if (!grown) {
            return;
        }
        delete[] m_boneInverses;
        m_boneInverses = grown;
        m_boneInverseCapacity = count;
    }
    // The bones themselves are sent from the caller's array; only their inverses are kept here.
    m_effect->SetMatrixArray(m_handles[MirqShaderBones], bones, count);
    for (int i = 0; i < count; ++i) {
        D3DXMatrixInverse(&m_boneInverses[i], nullptr, &bones[i]);
    }
    m_effect->SetMatrixArray(m_handles[MirqShaderBonesInv], m_boneInverses, count);
    m_effect->SetInt(m_handles[MirqShaderBoneCount], count);
}

void CMirqShaderBase::SetView(const D3DXMATRIX* view)
{
    if (!m_effect) {
        return;
    }
    m_view = *view;
    m_effect->SetMatrix(m_handles[MirqShaderView], &m_view);
}

void CMirqShaderBase::SetProjection(const D3DXMATRIX* projection)
{
    if (!m_effect) {
        return;
    }
    m_projection = *projection;
    m_effect->SetMatrix(m_handles[MirqShaderProj], &m_projection);
}

void CMirqShaderBase::SetLightDir(int index, const D3DXVECTOR4* direction)
{
    if (!m_effect) {
        return;
    }
    // Only indices 1 and 2 are used; any other index is ignored.
    if (index == 1) {
        m_lightDir1 = *direction;
        m_effect->SetVector(m_handles[MirqShaderLightDir1], &m_lightDir1);
    } else if (index == 2) {
        m_lightDir2 = *direction;
        m_effect->SetVector(m_handles[MirqShaderLightDir2], &m_lightDir2);
    }
}

void CMirqShaderBase::SetDiffuse(const D3DXVECTOR4* color)
{
    if (!m_effect) {
        return;
    }
    m_diffuse = *color;
    m_effect->SetVector(m_handles[MirqShaderDiffuse], &m_diffuse);
}

void CMirqShaderBase::SetAmbient(const D3DXVECTOR4* color)
{
    if (!m_effect) {
        return;
    }
    m_ambient = *color;
    m_effect->SetVector(m_handles[MirqShaderAmbient], &m_ambient);
}

void CMirqShaderBase::SetSpecular(const D3DXVECTOR4* color)
{
    if (!m_effect) {
        return;
    }
    m_specular = *color;
    m_effect->SetVector(m_handles[MirqShaderSpecular], &m_specular);
}

void CMirqShaderBase::SetPower(float power)
{
    if (!m_effect) {
        return;
    }
    m_power = power;
    m_effect->SetFloat(m_handles[MirqShaderPower], m_power);
}

void CMirqShaderBase::SetCameraPos(const D3DXVECTOR4* position)
{
    if (!m_effect) {
        return;
    }
    m_cameraPos = *position;
    m_effect->SetVector(m_handles[MirqShaderCameraPos], &m_cameraPos);
}

void CMirqShaderBase::SetTexture(IDirect3DTexture9** texture)
{
    if (!m_effect) {
        return;
    }
    // A null pointer unbinds the texture.
    m_effect->SetTexture(m_handles[MirqShaderTexture], texture ? *texture : nullptr);
}

CMirqShaderEnv::CMirqShaderEnv(CMirqGraphic* graphic) : CMirqShaderBase(graphic), m_envTexture(nullptr)
{
}

CMirqShaderEnv::~CMirqShaderEnv()
{
}

int CMirqShaderEnv::GetParameterHandles()
{
    // The base handles come first, then the extra name, so the environment handle is refreshed
    // with every load as well.
    CMirqShaderBase::GetParameterHandles();
    m_envTexture = FindParameter(m_effect, "g_texture_env");
    return 1;
}

void CMirqShaderEnv::SetEnvTexture(IDirect3DTexture9** texture)
{
    if (!m_effect) {
        return;
    }
    m_effect->SetTexture(m_envTexture, texture ? *texture : nullptr);
}

CMirqShaderPost::CMirqShaderPost(CMirqGraphic* graphic) : CMirqShaderCore(graphic), m_texture(nullptr)
{
}

CMirqShaderPost::~CMirqShaderPost()
{
}

int CMirqShaderPost::GetParameterHandles()
{
    // Looks up only g_texture, not the model table.
    m_texture = FindParameter(m_effect, "g_texture");
    return 1;
}

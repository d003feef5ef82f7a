// The script host: owns the script runtime, compiles the modules named in a list
// file into numbered slots and finds a slot by module name.
#pragma once
#include "MirqList.h"
#include "xtal.h"

#include <cstdint>

class CMirqScript {
public:
    CMirqScript();
    ~CMirqScript();

    int LoadScriptList(const char* path);
    bool Initialize(int count);
    bool CompileScript(int slot, const char* name);
    int FindScript(const char* name);
    xtal::Handle GetScript(int slot);
    int GetCount();
    void Clear();
    xtal::Runtime* GetRuntime() const { return m_runtime; }

    // Host functions every script finds by name: degrees in and out, single precision.
    static float funSin(float x);
    static float funCos(float x);
    static float funTan(float x);
    static float funASin(float x);
    static float funACos(float x);
    static float funATan(float y, float x);
    static float fabsf(float x);
    static int labs(int n);

private:
    CMirqScript(const CMirqScript&) = delete;
    CMirqScript& operator=(const CMirqScript&) = delete;

    void ReleaseSlots();

    xtal::CStdioStdStreamLib m_streamLib;
    xtal::WinThreadLib m_threadLib;
    xtal::WinFilesystemLib m_filesystemLib;
    xtal::SJISChCodeLib m_chCodeLib;
    xtal::Runtime* m_runtime;
    xtal::Handle* m_slots;
    int32_t m_slotCount;
    CMirqList* m_nameMap;   // module name to a heap int holding its slot
};

// The script host: owns the script runtime, compiles the modules named in a list
// file into numbered slots and finds a slot by module name.
#pragma once
#include "MirqList.h"
#include "xtal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CMirqScript {
public:
    // What one call from the game may take: far more than any frame's script needs, so
    // that only a runaway loop or allocation is ended, with a logged error.
    static constexpr int64_t kInstructionBudget = 1000000;
    static constexpr size_t kMemoryLimit = 128u << 20;
    // Distinct script errors remembered for counting their repeats.
    static constexpr size_t kErrorsKept = 32;

    CMirqScript();
    ~CMirqScript();

    int LoadScriptList(const char* path);
    bool Initialize(int count);
    bool CompileScript(int slot, const char* name);
    int FindScript(const char* name);
    // The name the list gives the slot (the first line of that name), or null.
    const char* GetName(int slot);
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
    void ReleaseRuntime();

    // A script error failing every frame is written once; its repeats are counted and
    // written as one line when it is forgotten (a reload, the end, or room for others).
    struct ErrorSeen {
        std::string file;
        int32_t line;
        std::string message;
        uint32_t repeats;
    };
    static void OnScriptError(void* context, const xtal::ErrorInfo& error);
    void LogError(const xtal::ErrorInfo& error);
    void ForgetError(size_t index);
    void ForgetErrors();

    xtal::CStdioStdStreamLib m_streamLib;
    xtal::WinThreadLib m_threadLib;
    xtal::WinFilesystemLib m_filesystemLib;
    xtal::SJISChCodeLib m_chCodeLib;
    xtal::Runtime* m_runtime;
    xtal::Handle* m_slots;
    int32_t m_slotCount;
    CMirqList* m_nameMap;   // module name to a heap int holding its slot
    std::vector<ErrorSeen> m_errors;   // oldest first
};

/*
 * Hosts the xtal runtime and the numbered script modules. Initialize builds a runtime on the
 * member libraries, installs the error handler, budgets and host math functions, and allocates one
 * empty handle per slot. LoadScriptList clears everything, counts the list's lines, initializes
 * that many slots and, for each line, compiles "<name>.xtal" into its slot, runs it once and maps
 * the name to the slot index. FindScript and GetName search that map in either direction. Runtime
 * errors pass through OnScriptError to LogError, which writes each distinct error once and counts
 * its repeats until ForgetError writes a summary line.
 */
#include "MirqScript.h"
#include "MirqLog.h"
#include "MirqLogCodes.h"
#include "MirqPi.h"
#include "MirqTextCopy.h"
#include "MirqTextFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The list is reported with the script list's own messages.
const MirqTextFileCodes kListCodes = {
    MIRQ_CODE_SCRIPT_LIST_MISSING,
    MIRQ_CODE_SCRIPT_LIST_EMPTY,
    0,
    MIRQ_CODE_DATA_CUT,
};

// One read of at most 1023 characters without its line end, as a text-mode read gives it
// (no carriage return before the newline); an empty name when the file has no more lines.
void ReadName(CMirqTextFile& file, char* buffer, size_t size)
{
    const char* line = file.NextLine();
    // At the end of the file the line is null, and an empty string is copied in its place.
    MirqCopyBounded(buffer, size, line ? line : "");
    size_t n = std::strlen(buffer);
    // A trailing CR LF becomes a lone newline, so the cut below removes both: "stage1\r\n" becomes
    // "stage1\n" and then "stage1".
    if (n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') {
        buffer[n - 2] = '\n';
        buffer[n - 1] = '\0';
    }
    char* newline = std::strchr(buffer, '\n');
    if (newline) {
        *newline = '\0';
    }
}

} // namespace

// No runtime or slots exist until Initialize; the name map starts as an empty list head.
CMirqScript::CMirqScript()
    : m_runtime(nullptr), m_slots(nullptr), m_slotCount(0), m_nameMap(new CMirqList())
{
}

CMirqScript::~CMirqScript()
{
    // Clear runs while the runtime still exists, so slot handles are released before the runtime
    // they came from is deleted.
    Clear();
    delete m_nameMap;
    ReleaseRuntime();
}

void CMirqScript::ReleaseSlots()
{
    delete[] m_slots;
    m_slots = nullptr;
}

void CMirqScript::ReleaseRuntime()
{
    // The slot array goes before the runtime, and pending repeat counts are written to the log
    // last.
    ReleaseSlots();
    delete m_runtime;
    m_runtime = nullptr;
    ForgetErrors();
}

void CMirqScript::OnScriptError(void* context, const xtal::ErrorInfo& error)
{
    // The context is the pointer given to SetErrorHandler, which is this object.
    static_cast<CMirqScript*>(context)->LogError(error);
}

// Script errors reach the log with their module, line and message.
void CMirqScript::LogError(const xtal::ErrorInfo& error)
{
    // An error is the same as an earlier one when its line, file and message all match; such a
    // repeat is only counted and not written again.
    for (ErrorSeen& seen : m_errors) {
        if (seen.line == error.line && seen.file == error.file && seen.message == error.message) {
            ++seen.repeats;
            return;
        }
    }
    // Once 32 distinct errors are kept, the oldest is dropped, and its repeat count is written
    // first; the 33rd distinct error evicts the first.
    if (m_errors.size() >= kErrorsKept) {
        ForgetError(0);
    }
    char line[MIRQ_LOG_MESSAGE_MAX];
    std::snprintf(line, sizeof(line), "Err :%s(%d): %s", error.file.c_str(), static_cast<int>(error.line),
        error.message.c_str());
    MirqLogWrite(line);
    // The count starts at 0 because the line just written is the first occurrence.
    m_errors.push_back(ErrorSeen{ error.file, error.line, error.message, 0 });
}

void CMirqScript::ForgetError(size_t index)
{
    const ErrorSeen& seen = m_errors[index];
    // A summary is written only when the error came back at least once after it was first logged.
    if (seen.repeats > 0) {
        char line[MIRQ_LOG_MESSAGE_MAX];
        std::snprintf(line, sizeof(line), "Err :%s(%d): %s (repeated %u more times)", seen.file.c_str(),
            static_cast<int>(seen.line), seen.message.c_str(), static_cast<unsigned>(seen.repeats));
        MirqLogWrite(line);
    }
    // Erasing shifts the later entries forward, so index 0 is always the oldest one.
    m_errors.erase(m_errors.begin() + static_cast<std::ptrdiff_t>(index));
}

void CMirqScript::ForgetErrors()
{
    while (!m_errors.empty()) {
        ForgetError(0);
    }
}

// Returns -1 when the list cannot be opened, -2 when it has no lines, and 0 otherwise.
int CMirqScript::LoadScriptList(const char* path)
{
    // Old handles and names go before the new list is read, so a reload never mixes two lists.
    Clear();
    CMirqTextFile list(MIRQ_TEXT_LINE, kListCodes);
    if (!list.Open(path)) {
        return -1;
    }
    int lines = list.CountLines();
    if (lines == 0) {
        return -2;
    }
    Initialize(lines);
    char buffer[MIRQ_TEXT_LINE];
    for (int i = 0; i < lines; ++i) {
        ReadName(list, buffer, sizeof(buffer));
        CompileScript(i, buffer);
        // The map keeps a heap int holding the slot; Clear frees these ints.
        m_nameMap->Add(buffer, new int32_t(i));
    }
    m_slotCount = lines;
    return 0;
}

// Returns false for a count of zero or less, or when no runtime can be created; an existing
// runtime is released first, along with its slots and error counts.
bool CMirqScript::Initialize(int count)
{
    if (count <= 0) {
        return false;
    }
    if (m_runtime) {
        ReleaseRuntime();
    }
    // The setting points at member libraries, which live as long as this object and so longer than
    // the runtime it deletes.
    xtal::Setting setting;
    setting.threadLib = &m_threadLib;
    setting.filesystemLib = &m_filesystemLib;
    setting.stdStreamLib = &m_streamLib;
    setting.chCodeLib = &m_chCodeLib;
    m_runtime = xtal::Initialize(setting);
    if (!m_runtime) {
        return false;   // no memory for a runtime: every module stays absent
    }
    m_runtime->InstallMessages();
    m_runtime->SetErrorHandler(OnScriptError, this);
    m_runtime->SetInstructionBudget(kInstructionBudget);
    m_runtime->SetMemoryLimit(kMemoryLimit);
    // As the language has it, assert statements are for debugging: the game skips them.
    m_runtime->SetAssertions(false);

    // The host functions are defined on the runtime's library, where every module finds them by
    // name.
    xtal::Handle lib = m_runtime->Lib();
    m_runtime->Define(lib, "funSin", m_runtime->Function(funSin, "funSin"));
    m_runtime->Define(lib, "funCos", m_runtime->Function(funCos, "funCos"));
    m_runtime->Define(lib, "funTan", m_runtime->Function(funTan, "funTan"));
    m_runtime->Define(lib, "funASin", m_runtime->Function(funASin, "funASin"));
    m_runtime->Define(lib, "funACos", m_runtime->Function(funACos, "funACos"));
    m_runtime->Define(lib, "funATan", m_runtime->Function(funATan, "funATan"));
    m_runtime->Define(lib, "fabsf", m_runtime->Function(fabsf, "fabsf"));
    m_runtime->Define(lib, "labs", m_runtime->Function(labs, "labs"));

    delete[] m_slots;
    // New handles start empty, which is also what GetScript returns for a bad slot.
    m_slots = new xtal::Handle[count];
    m_slotCount = count;
    return true;
}

bool CMirqScript::CompileScript(int slot, const char* name)
{
    // False means the slot could not be filled at all; a module that fails to compile still
    // returns true, after a log entry, and leaves its slot empty.
    if (slot < 0 || slot >= m_slotCount || !name || !m_runtime || !m_slots) {
        return false;
    }
    // Only the text up to the first newline is used: "title" becomes "title.xtal".
    std::string path(name, std::strcspn(name, "\n"));
    path += ".xtal";
    m_slots[slot] = m_runtime->CompileFile(path.c_str());
    if (!m_slots[slot]) {
        MirqLogCode(MIRQ_CODE_SCRIPT_LOAD_FAILED, "CMirqScript::CompileScript", path.c_str());
        return true;
    }
    // Running the module once creates its top-level definitions, which the member count below
    // checks.
    m_runtime->Call(m_slots[slot]);
    // A file cut to its opening comment compiles: it is named all the same, since the game
    // finds nothing in it.
    if (m_runtime->MemberCount(m_slots[slot]) == 0) {
        MirqLogCode(MIRQ_CODE_SCRIPT_EMPTY, "CMirqScript::CompileScript", path.c_str());
    }
    return true;
}

int CMirqScript::FindScript(const char* name)
{
    void* value = m_nameMap->Find(name);
    // Returns -1 for a name that is not in the map.
    return value ? *static_cast<int32_t*>(value) : -1;
}

const char* CMirqScript::GetName(int slot)
{
    // Walks the map from its head; the head's null value is skipped by the check below, and the
    // first node holding the slot wins.
    for (CMirqList* node = m_nameMap; node; node = node->GetNext()) {
        const int32_t* value = static_cast<const int32_t*>(node->GetValue());
        if (value && *value == slot) {
            return node->GetName();
        }
    }
    return nullptr;
}

xtal::Handle CMirqScript::GetScript(int slot)
{
    if (slot < 0 || slot >= m_slotCount || !m_slots) {
        return xtal::Handle();
    }
    return m_slots[slot];
}

int CMirqScript::GetCount()
{
    return m_slotCount;
}

// Releases each handle but keeps the slot array and m_slotCount, so GetScript still accepts those
// slots and returns their released handles.
void CMirqScript::Clear()
{
    if (m_slots) {
        for (int i = 0; i < m_slotCount; ++i) {
            m_slots[i].Release();
        }
    }
    for (CMirqList* node = m_nameMap; node; node = node->GetNext()) {
        delete static_cast<int32_t*>(node->GetValue());
    }
    // A fresh map: the list's head would otherwise keep the first name and hide a reload's.
    delete m_nameMap;
    m_nameMap = new CMirqList();
}

float CMirqScript::funSin(float x)
{
    // Degrees are turned into radians and rounded to float before the sine: 90 gives about 1.5708,
    // and the result is about 1.
    float angle = static_cast<float>(static_cast<double>(x) / 180.0 * static_cast<double>(MIRQ_PI_ROUNDED));
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

float CMirqScript::funCos(float x)
{
    float angle = static_cast<float>(static_cast<double>(x) / 180.0 * static_cast<double>(MIRQ_PI_ROUNDED));
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

float CMirqScript::funTan(float x)
{
    float angle = static_cast<float>(static_cast<double>(x) / 180.0 * static_cast<double>(MIRQ_PI_ROUNDED));
    return static_cast<float>(std::tan(static_cast<double>(angle)));
}

float CMirqScript::funASin(float x)
{
    // The result comes back in degrees, for example asin(1) gives 90; an input outside -1 to 1
    // gives NaN, as std::asin does.
    return static_cast<float>(std::asin(static_cast<double>(x)) * 180.0 / static_cast<double>(MIRQ_PI_ROUNDED));
}

float CMirqScript::funACos(float x)
{
    return static_cast<float>(std::acos(static_cast<double>(x)) * 180.0 / static_cast<double>(MIRQ_PI_ROUNDED));
}

float CMirqScript::funATan(float y, float x)
{
    // Takes y before x, as atan2 does, so (1, 1) gives 45 and (1, -1) gives 135.
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / static_cast<double>(MIRQ_PI_ROUNDED));
}

float CMirqScript::fabsf(float x)
{
    return std::fabs(x);
}

int CMirqScript::labs(int n)
{
    // The most negative int has no positive counterpart: it stays as it is instead of overflowing.
    return n < 0 ? static_cast<int>(0u - static_cast<unsigned int>(n)) : n;
}

// Append-only log file and the coded engine messages.
#pragma once
#include <cstdint>
#include <string>

enum MirqErrorModule : uint16_t {
    MirqErrorModuleWindow = 0x0001,
    MirqErrorModuleGraphic = 0x0002,
    MirqErrorModuleSprite = 0x0003,
    MirqErrorModuleModel = 0x0004,
    MirqErrorModuleInput = 0x0008,
    MirqErrorModuleSound = 0x000A,
    MirqErrorModuleBgm = 0x000B,
    MirqErrorModuleFrame = 0x0010,
    MirqErrorModuleShader = 0x0011,
    MirqErrorModuleData = 0x0012,  // the data files read by lines (CMirqTextFile)
    MirqErrorModuleGeneric = 0xFFFF,
};

enum MirqErrorLevel : uint8_t {
    MirqErrorLevelError = 1,
    MirqErrorLevelWarning = 2,
    MirqErrorLevelInfo = 3,
};

// How the one argument of MirqLogCode feeds the entry's text. The table uses kinds 0, 2
// and 5 only; any other kind formats nothing.
enum MirqErrorArgKind : uint8_t {
    MirqErrorArgNone = 0,      // text used unchanged
    MirqErrorArgChar = 1,      // (unused) signed char
    MirqErrorArgInt = 2,       // int32_t
    MirqErrorArgIntValue = 3,  // (unused) int32_t followed by a pointer-sized value
    MirqErrorArgRaw = 4,       // text not formatted
    MirqErrorArgString = 5,
    MirqErrorArgString2 = 6,   // (unused) string
};

struct MirqErrorEntry {
    int32_t code;       // -1 marks the end entry
    uint8_t level;      // MirqErrorLevel
    uint8_t argKind;    // MirqErrorArgKind
    const char* text;   // Shift-JIS, printf-style
};

// The table in its fixed order: the first entry with a matching code wins.
extern const MirqErrorEntry MirqErrorTable[];
extern const int MirqErrorTableCount;  // entries before the end entry

const int MIRQ_LOG_PATH_MAX = 1024;     // path buffer, NUL included
const int MIRQ_LOG_TEXT_MAX = 1024;     // one formatted text, NUL included
const int MIRQ_LOG_MESSAGE_MAX = 2048;  // text with its suffix, NUL included

void MirqLogOpen(const char* path, uint8_t timeStamp);
void MirqLogWrite(const char* text);
void MirqLogCode(int32_t code, const char* context, const void* argument);
void MirqLogClose();

// The message MirqLogCode writes for a code, without the time stamp and newline.
std::string MirqLogFormatCode(int32_t code, const char* context, const void* argument);
// The message of one table entry: its text formatted over the context, then its level's suffix.
std::string MirqLogFormatEntry(const MirqErrorEntry& entry, const char* context, const void* argument);

// What the methods of the script records do on the application: drawing, music, sound,
// fades, blur and the scene change. The script data record and the main script object
// share these; the array layouts are read here, once.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

class CVRKT;
class CMirqRandom;

namespace xtal {
class ArrayArg;
}

struct VRKTSpriteArgs {
    int32_t slot;
    float x, y, scaleX, scaleY, angle;
    int32_t color, alpha, blend;
};

struct VRKTSpriteRangeArgs {
    int32_t slot;
    float x, y, left, top, right, bottom, scaleX, scaleY, angle;
    int32_t color, alpha, blend;
};

// DrawFontString's layout; DrawFontStringRandom has a count in place of the text.
struct VRKTFontStringArgs {
    std::string text;
    int32_t count;
    float x, y, scaleX, scaleY, angle;
    int32_t color, alpha;
    float advance;
    int32_t align, blend;
};

struct VRKTStringArgs {
    std::string text;
    int32_t left, top, right, bottom;
    int32_t color, alpha, format, blend;
};

// The array elements by position; a missing element reads 0 (or "").
VRKTSpriteArgs VRKTReadSpriteArgs(const xtal::ArrayArg& a);
VRKTSpriteRangeArgs VRKTReadSpriteRangeArgs(const xtal::ArrayArg& a);
VRKTFontStringArgs VRKTReadFontStringArgs(const xtal::ArrayArg& a, bool counted);
VRKTStringArgs VRKTReadStringArgs(const xtal::ArrayArg& a);

// The DrawText flags of the script's format bits: 1 centre (wins over 2 right), 4 vertical
// centre, 8 bottom.
DWORD VRKTStringFormat(int32_t bits);
// count characters of codes 32 to 121, one draw each; at most limit, none below 1.
std::string VRKTRandomText(CMirqRandom& random, int32_t count, int32_t limit);

int VRKTDrawSprite(CVRKT* app, const VRKTSpriteArgs& a);
int VRKTDrawSpriteRange(CVRKT* app, const VRKTSpriteRangeArgs& a);
int VRKTDrawFontString(CVRKT* app, const VRKTFontStringArgs& a);
int VRKTDrawFontStringRandom(CVRKT* app, const VRKTFontStringArgs& a);
int VRKTDrawString(CVRKT* app, const VRKTStringArgs& a);
void VRKTPlayMusic(CVRKT* app, const std::string& name);
void VRKTStopMusic(CVRKT* app);
void VRKTResumeMusic(CVRKT* app);
void VRKTPlaySound(CVRKT* app, int32_t slot);

/*
 * Turns the argument arrays scripts pass into typed argument structs and carries out the draws,
 * music and sound they ask for. The readers take each value from a fixed index of the array, so
 * scripts must pass elements in exactly that order. Each service first checks the application and
 * the subsystem it needs, does nothing when either is missing, and returns 0 where it returns a
 * value. Text draws go either through the sprite's font slot or through the application's text
 * font with a converted format and colour.
 */
#include "VRKTScriptServices.h"

#include "MirqBgmPlayer.h"
#include "MirqDirectory.h"
#include "MirqGraphic.h"
#include "MirqRandom.h"
#include "MirqSound.h"
#include "MirqSprite.h"
#include "MirqText.h"
#include "VRKT.h"
#include "xtal.h"

#include <climits>
#include <cmath>

namespace {

// A script's number cut to an integer, fractions dropped; beyond the int range it stops at
// the range's end and NaN reads 0, where the plain conversion is undefined.
int32_t CutToInt(float f)
{
    // For example 3.7 gives 3, -3.7 gives -3, 3e9 gives INT_MAX and NaN gives 0.
    if (std::isnan(f)) {
        return 0;
    }
    if (f >= 2147483648.0f) {
        return INT_MAX;
    }
    if (f <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int32_t>(f);
}

} // namespace

// Order: slot, x, y, scaleX, scaleY, angle, colour, alpha, blend.
VRKTSpriteArgs VRKTReadSpriteArgs(const xtal::ArrayArg& a)
{
    VRKTSpriteArgs s;
    s.slot = a.Int(0);
    s.x = a.Float(1);
    s.y = a.Float(2);
    s.scaleX = a.Float(3);
    s.scaleY = a.Float(4);
    s.angle = a.Float(5);
    s.color = a.Int(6);
    s.alpha = a.Int(7);
    s.blend = a.Int(8);
    return s;
}

// Thirteen elements: slot, position, source rectangle, scale, angle, colour, alpha, blend.
VRKTSpriteRangeArgs VRKTReadSpriteRangeArgs(const xtal::ArrayArg& a)
{
    VRKTSpriteRangeArgs s;
    s.slot = a.Int(0);
    s.x = a.Float(1);
    s.y = a.Float(2);
    s.left = a.Float(3);
    s.top = a.Float(4);
    s.right = a.Float(5);
    s.bottom = a.Float(6);
    s.scaleX = a.Float(7);
    s.scaleY = a.Float(8);
    s.angle = a.Float(9);
    s.color = a.Int(10);
    s.alpha = a.Int(11);
    s.blend = a.Int(12);
    return s;
}

VRKTFontStringArgs VRKTReadFontStringArgs(const xtal::ArrayArg& a, bool counted)
{
    VRKTFontStringArgs s;
    // A counted read leaves the text empty and takes a count from element 0; an uncounted one
    // takes text there with a count of 0.
    s.count = counted ? a.Int(0) : 0;
    if (!counted) {
        s.text = a.String(0);
    }
    s.x = a.Float(1);
    s.y = a.Float(2);
    s.scaleX = a.Float(3);
    s.scaleY = a.Float(4);
    s.angle = a.Float(5);
    s.color = a.Int(6);
    s.alpha = a.Int(7);
    s.advance = a.Float(8);
    s.align = a.Int(9);
    s.blend = a.Int(10);
    return s;
}

VRKTStringArgs VRKTReadStringArgs(const xtal::ArrayArg& a)
{
    VRKTStringArgs s;
    s.text = a.String(0);
    // RECT holds integers, so the rectangle's numbers are cut with CutToInt rather than converted
    // directly.
    s.left = CutToInt(a.Float(1));
    s.top = CutToInt(a.Float(2));
    s.right = CutToInt(a.Float(3));
    s.bottom = CutToInt(a.Float(4));
    s.color = a.Int(5);
    s.alpha = a.Int(6);
    s.format = a.Int(7);
    s.blend = a.Int(8);
    return s;
}

// Bit 1 centres and, only when it is clear, bit 2 aligns right; bit 4 adds vertical centring and
// bit 8 bottom alignment. For example 6 gives DT_RIGHT with DT_VCENTER.
DWORD VRKTStringFormat(int32_t bits)
{
    DWORD format = 0;
    if (bits & 1) {
        format |= DT_CENTER;
    } else if (bits & 2) {
        format |= DT_RIGHT;
    }
    if (bits & 4) {
        format |= DT_VCENTER;
    }
    if (bits & 8) {
        format |= DT_BOTTOM;
    }
    return format;
}

std::string VRKTRandomText(CMirqRandom& random, int32_t count, int32_t limit)
{
    std::string text;
    if (count < 1) {
        return text;
    }
    // A count of 150 with a limit of 100 makes 100 characters.
    if (count > limit) {
        count = limit;
    }
    text.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Each character code is 32 plus RandomInt(90).
        text.push_back(static_cast<char>(32 + random.RandomInt(90)));
    }
    return text;
}

int VRKTDrawSprite(CVRKT* app, const VRKTSpriteArgs& a)
{
    if (app && app->GetSprite()) {
        app->GetSprite()->Draw(a.slot, a.x, a.y, a.scaleX, a.scaleY, a.angle, static_cast<uint8_t>(a.blend),
                               static_cast<uint32_t>(a.alpha), static_cast<D3DCOLOR>(a.color));
    }
    return 0;
}

int VRKTDrawSpriteRange(CVRKT* app, const VRKTSpriteRangeArgs& a)
{
    if (app && app->GetSprite()) {
        app->GetSprite()->DrawRect(a.slot, a.x, a.y, a.left, a.top, a.right, a.bottom, a.scaleX, a.scaleY,
                                   a.angle, static_cast<uint8_t>(a.blend), static_cast<uint32_t>(a.alpha),
                                   static_cast<D3DCOLOR>(a.color), MirqAnchorCenter);
    }
    return 0;
}

int VRKTDrawFontString(CVRKT* app, const VRKTFontStringArgs& a)
{
    if (app && app->GetSprite()) {
        app->GetSprite()->DrawString(VRKTSlotFont, a.x, a.y, a.scaleX, a.scaleY, a.angle, a.text.c_str(),
                                     static_cast<D3DCOLOR>(a.color), static_cast<uint8_t>(a.blend),
                                     static_cast<uint32_t>(a.alpha), a.advance, static_cast<uint8_t>(a.align));
    }
    return 0;
}

int VRKTDrawFontStringRandom(CVRKT* app, const VRKTFontStringArgs& a)
{
    if (!app) {
        return 0;
    }
    // No more characters than the sprite can stage in a frame.
    VRKTFontStringArgs text = a;
    // The random generator is dereferenced without a check, and the count is capped by
    // VRKT_SPRITE_QUADS.
    text.text = VRKTRandomText(*app->GetRandom(), a.count, VRKT_SPRITE_QUADS);
    if (!text.text.empty()) {
        VRKTDrawFontString(app, text);
    }
    return 0;
}

int VRKTDrawString(CVRKT* app, const VRKTStringArgs& a)
{
    if (!app || !app->GetTextFont()) {
        return 0;
    }
    // Alpha moves into the top byte and is ORed with the colour; colour 0x00FF0000 with alpha 128
    // gives 0x80FF0000.
    D3DCOLOR color = static_cast<D3DCOLOR>(a.color) | (static_cast<D3DCOLOR>(a.alpha) << 24);
    if (app->GetGraphic()) {
        // The blend value is passed as both arguments.
        app->GetGraphic()->SetBlendMode(static_cast<uint8_t>(a.blend), static_cast<uint32_t>(a.blend));
    }
    RECT rect = { a.left, a.top, a.right, a.bottom };
    MirqDrawText(app->GetTextFont(), a.text.c_str(), &rect, VRKTStringFormat(a.format), color);
    return 0;
}

void VRKTPlayMusic(CVRKT* app, const std::string& name)
{
    CMirqBgmPlayer* bgm = app ? app->GetBgm() : nullptr;
    if (!bgm) {
        return;
    }
    // The current track is paused and stopped before the new one starts.
    bgm->Pause();
    bgm->Stop();
    {
        // The directory scope covers only the Play call; when the folder cannot be entered, Play
        // is skipped, but the loop count and Resume below still run.
        CMirqDirectoryScope folder(".\\bgm");
        if (folder.IsEntered()) {
            bgm->Play(name.c_str());
        }
    }
    bgm->SetLoopCount(256);
    bgm->Resume();
}

void VRKTStopMusic(CVRKT* app)
{
    if (app && app->GetBgm()) {
        // Stopping only pauses, so ResumeMusic continues the same track.
        app->GetBgm()->Pause();
    }
}

void VRKTResumeMusic(CVRKT* app)
{
    if (app && app->GetBgm()) {
        app->GetBgm()->Resume();
    }
}

void VRKTPlaySound(CVRKT* app, int32_t slot)
{
    if (app && app->GetSound()) {
        // The sound in the given slot is played with 0 as the second argument.
        app->GetSound()->Play(slot, 0);
    }
}

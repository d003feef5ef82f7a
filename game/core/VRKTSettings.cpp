/*
 * VRKTSettingTable maps each ini key to a VRKTSettings field by byte offset, kind and default, and
 * every read, write and comparison goes through it. Loading reads the ini and then each row; an
 * absent or unreadable value gets the row's default, or an empty name. Saving writes only the
 * written-back rows whose value changed or whose key is missing, then saves. It then reloads the
 * saved file and checks that each written-back row reads back as it was saved, logging and failing
 * on the first row that differs.
 */
#include "VRKTSettings.h"

#include "MirqInf.h"
#include "MirqLog.h"
#include "MirqLogCodes.h"
#include "MirqTextCopy.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Every row's default is 0. Rows with writtenBack false are never written by VRKTWriteSettings.
const VRKTSettingRow VRKTSettingTable[] = {
    { "WIDTH", VRKTSettingNumber, offsetof(VRKTSettings, Width), true, 0 },
    { "HEIGHT", VRKTSettingNumber, offsetof(VRKTSettings, Height), true, 0 },
    { "DEBUG", VRKTSettingNumber, offsetof(VRKTSettings, Debug), false, 0 },
    { "SKINSHADER", VRKTSettingNumber, offsetof(VRKTSettings, SkinShader), false, 0 },
    { "SHADERDEBUG", VRKTSettingNumber, offsetof(VRKTSettings, ShaderDebug), false, 0 },
    { "ENEMY_NOSHOT", VRKTSettingNumber, offsetof(VRKTSettings, EnemyNoShot), false, 0 },
    { "NODAMAGE", VRKTSettingNumber, offsetof(VRKTSettings, NoDamage), false, 0 },
    { "NAMEENTRY", VRKTSettingName, offsetof(VRKTSettings, NameEntry), true, 0 },
    { "SCREENMODE", VRKTSettingNumber, offsetof(VRKTSettings, ScreenMode), true, 0 },
    { "FSAA", VRKTSettingNumber, offsetof(VRKTSettings, Fsaa), true, 0 },
    { "SHADER", VRKTSettingNumber, offsetof(VRKTSettings, Shader), true, 0 },
    { "SHOT", VRKTSettingNumber, offsetof(VRKTSettings, Shot), true, 0 },
    { "LASER", VRKTSettingNumber, offsetof(VRKTSettings, Laser), true, 0 },
    // ZW before SWORD, as the write-back has them; the read has no order that shows.
    { "ZW", VRKTSettingNumber, offsetof(VRKTSettings, Zw), true, 0 },
    { "SWORD", VRKTSettingNumber, offsetof(VRKTSettings, Sword), true, 0 },
    { "PAUSE", VRKTSettingNumber, offsetof(VRKTSettings, Pause), true, 0 },
    { "MUSIC", VRKTSettingNumber, offsetof(VRKTSettings, Music), true, 0 },
    { "SE", VRKTSettingNumber, offsetof(VRKTSettings, Se), true, 0 },
    { "COLOR", VRKTSettingNumber, offsetof(VRKTSettings, Color), true, 0 },
};
const int VRKTSettingCount = static_cast<int>(sizeof(VRKTSettingTable) / sizeof(VRKTSettingTable[0]));

namespace {

char* NameOf(VRKTSettings& s, const VRKTSettingRow& row)
{
    return reinterpret_cast<char*>(&s) + row.field;
}

void LogLine(const char* format, const char* path)
{
    char line[MIRQ_LOG_TEXT_MAX];
    std::snprintf(line, sizeof(line), format, path);
    MirqLogWrite(line);
}

void LogError(const char* text)
{
    MirqLogCode(MIRQ_CODE_MESSAGE, nullptr, text);
}

// One setting as the ini gives it, or its default; a value it cannot hold is told when log.
void ReadSetting(CMirqInf& inf, const VRKTSettingRow& row, VRKTSettings& s, bool log)
{
    char text[MIRQ_INF_TEXT];
    bool found = inf.GetString(text, row.key);
    char why[MIRQ_LOG_TEXT_MAX] = "";
    if (row.kind == VRKTSettingName) {
        char* name = NameOf(s, row);
        name[0] = '\0';
        // A name shorter than VRKT_NAMEENTRY_SIZE fits with its terminator. A longer one leaves
        // the field empty and is logged.
        if (found && std::strlen(text) < VRKT_NAMEENTRY_SIZE) {
            MirqCopyBounded(name, VRKT_NAMEENTRY_SIZE, text);
        } else if (found) {
            std::snprintf(why, sizeof(why),
                          "アイテム[%s]は%dバイトを超えています。この起動では空の名前を使い、ファイルの行はそのまま残します。",
                          row.key, VRKT_NAMEENTRY_SIZE - 1);
        }
    } else {
        int32_t& value = VRKTSettingNumberOf(s, row);
        // The default is in place before the ini is read, so an absent key keeps it.
        value = row.defaultValue;
        if (found && !inf.GetInt(&value, row.key)) {
            std::snprintf(why, sizeof(why), "%sこの起動では既定値%dを使い、ファイルの行はそのまま残します。",
                          inf.GetMessageText(), row.defaultValue);
        }
    }
    // The write and check paths pass log false, so their reads stay silent.
    if (log && why[0] != '\0') {
        LogError(why);
    }
}

void ReadBlock(CMirqInf& inf, VRKTSettings& s, bool log)
{
    std::vector<const char*> keys;
    for (int i = 0; i < VRKTSettingCount; ++i) {
        keys.push_back(VRKTSettingTable[i].key);
    }
    inf.SelectSection(keys.data(), VRKTSettingCount);
    for (int i = 0; i < VRKTSettingCount; ++i) {
        ReadSetting(inf, VRKTSettingTable[i], s, log);
    }
}

VRKTSettings Blank()
{
    VRKTSettings s;
    // Zero-filled, so any name bytes left unread compare the same in every copy.
    std::memset(&s, 0, sizeof(s));
    return s;
}

bool Same(const VRKTSettings& a, const VRKTSettings& b, const VRKTSettingRow& row)
{
    // The rows are compared as text, so names compare only up to their terminator, and numbers
    // compare by their decimal value.
    char textA[MIRQ_INF_TEXT];
    char textB[MIRQ_INF_TEXT];
    VRKTSettingText(a, row, textA, sizeof(textA));
    VRKTSettingText(b, row, textB, sizeof(textB));
    return std::strcmp(textA, textB) == 0;
}

} // namespace

const VRKTSettingRow* VRKTFindSetting(const char* key)
{
    for (int i = 0; i < VRKTSettingCount; ++i) {
        if (std::strcmp(VRKTSettingTable[i].key, key) == 0) {
            return &VRKTSettingTable[i];
        }
    }
    return nullptr;
}

int32_t& VRKTSettingNumberOf(VRKTSettings& s, const VRKTSettingRow& row)
{
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&s) + row.field);
}

int32_t VRKTSettingNumberOf(const VRKTSettings& s, const VRKTSettingRow& row)
{
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(&s) + row.field, sizeof(value));
    return value;
}

void VRKTSettingText(const VRKTSettings& s, const VRKTSettingRow& row, char* out, size_t outSize)
{
    const char* at = reinterpret_cast<const char*>(&s) + row.field;
    if (row.kind == VRKTSettingName) {
        // The search is limited to VRKT_NAMEENTRY_SIZE - 1 bytes, so a name with no terminator is
        // cut at that length.
        const void* end = std::memchr(at, '\0', VRKT_NAMEENTRY_SIZE - 1);
        MirqCopyCut(out, outSize, at, end ? static_cast<const char*>(end) - at : VRKT_NAMEENTRY_SIZE - 1);
    } else {
        std::snprintf(out, outSize, "%d", VRKTSettingNumberOf(s, row));
    }
}

void VRKTReadSettings(CMirqInf& inf, VRKTSettings& s)
{
    ReadBlock(inf, s, true);
}

void VRKTWriteSettings(CMirqInf& inf, const VRKTSettings& s)
{
    VRKTSettings start = Blank();
    // start holds what the file gives now, before any change.
    ReadBlock(inf, start, false);
    for (int i = 0; i < VRKTSettingCount; ++i) {
        const VRKTSettingRow& row = VRKTSettingTable[i];
        // An unchanged value is skipped only when its key is already in the file, so a missing key
        // is always written, even when it equals the default.
        if (!row.writtenBack || (Same(s, start, row) && inf.HasItem(row.key))) {
            continue;
        }
        char text[MIRQ_INF_TEXT];
        VRKTSettingText(s, row, text, sizeof(text));
        inf.SetString(row.key, text);
    }
}

void VRKTLoadSettings(CMirqInf& inf, const char* path, VRKTSettings& settings)
{
    if (inf.Load(path)) {
        LogLine("Info:設定ファイル[%s]を読み込みました。", path);
    } else {
        LogError(inf.GetMessageText());
    }
    // The settings are read even when the load fails, so every field is still set.
    VRKTReadSettings(inf, settings);
}

bool VRKTSaveSettings(CMirqInf& inf, const char* path, const VRKTSettings& settings)
{
    VRKTWriteSettings(inf, settings);
    // The new values are already in inf before Save, so they stay there even when the save fails.
    if (!inf.Save(path)) {
        LogError(inf.GetMessageText());
        return false;
    }
    // What the next start will read.
    CMirqInf saved;
    // A fresh CMirqInf is used, so the check sees only what the saved file holds.
    saved.Load(path);
    VRKTSettings next = Blank();
    ReadBlock(saved, next, false);
    for (int i = 0; i < VRKTSettingCount; ++i) {
        const VRKTSettingRow& row = VRKTSettingTable[i];
        // Only written-back rows are checked, and the first mismatch ends the check with false.
        if (row.writtenBack && !Same(settings, next, row)) {
            char text[MIRQ_INF_TEXT];
            VRKTSettingText(settings, row, text, sizeof(text));
            char why[MIRQ_LOG_TEXT_MAX];
            std::snprintf(why, sizeof(why), "設定ファイル[%s]を読み直すと、保存した[%s=%s]がありません。", path,
                          row.key, text);
            LogError(why);
            return false;
        }
    }
    LogLine("Info:設定ファイル[%s]を保存しました。", path);
    return true;
}

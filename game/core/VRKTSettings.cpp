#include "VRKTSettings.h"

#include "MirqInf.h"
#include "MirqLog.h"
#include "MirqLogCodes.h"

#include <cstdio>
#include <cstring>

namespace {

// True when the file holds an item of the key that the start could not read, and the
// setting is still what the failed read left (unset).
bool KeepsFileItem(CMirqInf& inf, const char* key, bool unset, bool number)
{
    if (!unset || !inf.HasItem(key)) {
        return false;
    }
    int32_t value = 0;
    char text[MIRQ_INF_TEXT];
    return number ? !inf.GetInt(&value, key) : !inf.GetString(text, key);
}

void WriteInt(CMirqInf& inf, const char* key, int32_t value)
{
    if (!KeepsFileItem(inf, key, value == 0, true)) {
        inf.SetInt(key, value);
    }
}

void LogLine(const char* format, const char* path)
{
    char line[MIRQ_LOG_TEXT_MAX];
    std::snprintf(line, sizeof(line), format, path);
    MirqLogWrite(line);
}

} // namespace

void VRKTReadSettings(CMirqInf& inf, VRKTSettings& s)
{
    inf.GetInt(&s.Width, "WIDTH");
    inf.GetInt(&s.Height, "HEIGHT");
    inf.GetInt(&s.Debug, "DEBUG");
    inf.GetInt(&s.SkinShader, "SKINSHADER");
    inf.GetInt(&s.ShaderDebug, "SHADERDEBUG");
    inf.GetInt(&s.EnemyNoShot, "ENEMY_NOSHOT");
    inf.GetInt(&s.NoDamage, "NODAMAGE");
    // Cut to the 16-byte field: a longer value never overruns it.
    inf.GetString(s.NameEntry, "NAMEENTRY", sizeof(s.NameEntry));
    inf.GetInt(&s.ScreenMode, "SCREENMODE");
    inf.GetInt(&s.Fsaa, "FSAA");
    inf.GetInt(&s.Shader, "SHADER");
    inf.GetInt(&s.Shot, "SHOT");
    inf.GetInt(&s.Laser, "LASER");
    inf.GetInt(&s.Sword, "SWORD");
    inf.GetInt(&s.Zw, "ZW");
    inf.GetInt(&s.Pause, "PAUSE");
    inf.GetInt(&s.Music, "MUSIC");
    inf.GetInt(&s.Se, "SE");
    inf.GetInt(&s.Color, "COLOR");
}

void VRKTWriteSettings(CMirqInf& inf, const VRKTSettings& s)
{
    char name[VRKT_NAMEENTRY_SIZE];
    std::memcpy(name, s.NameEntry, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    WriteInt(inf, "WIDTH", s.Width);
    WriteInt(inf, "HEIGHT", s.Height);
    if (!KeepsFileItem(inf, "NAMEENTRY", name[0] == '\0', false)) {
        inf.SetString("NAMEENTRY", name);
    }
    WriteInt(inf, "SCREENMODE", s.ScreenMode);
    WriteInt(inf, "FSAA", s.Fsaa);
    WriteInt(inf, "SHADER", s.Shader);
    WriteInt(inf, "SHOT", s.Shot);
    WriteInt(inf, "LASER", s.Laser);
    WriteInt(inf, "ZW", s.Zw);
    WriteInt(inf, "SWORD", s.Sword);
    WriteInt(inf, "PAUSE", s.Pause);
    WriteInt(inf, "MUSIC", s.Music);
    WriteInt(inf, "SE", s.Se);
    WriteInt(inf, "COLOR", s.Color);
}

void VRKTLoadSettings(CMirqInf& inf, const char* path, VRKTSettings& settings)
{
    if (inf.Load(path)) {
        LogLine("Info:設定ファイル[%s]を読み込みました。", path);
    } else {
        MirqLogCode(MIRQ_CODE_MESSAGE, nullptr, inf.GetMessageText());
    }
    VRKTReadSettings(inf, settings);
}

bool VRKTSaveSettings(CMirqInf& inf, const char* path, const VRKTSettings& settings)
{
    VRKTWriteSettings(inf, settings);
    if (!inf.Save(path)) {
        MirqLogCode(MIRQ_CODE_MESSAGE, nullptr, inf.GetMessageText());
        return false;
    }
    LogLine("Info:設定ファイル[%s]を保存しました。", path);
    return true;
}

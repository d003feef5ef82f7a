#include "VRKTSettings.h"

#include "MirqInf.h"

#include <cstring>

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
    inf.SetInt("WIDTH", s.Width);
    inf.SetInt("HEIGHT", s.Height);
    inf.SetString("NAMEENTRY", name);
    inf.SetInt("SCREENMODE", s.ScreenMode);
    inf.SetInt("FSAA", s.Fsaa);
    inf.SetInt("SHADER", s.Shader);
    inf.SetInt("SHOT", s.Shot);
    inf.SetInt("LASER", s.Laser);
    inf.SetInt("ZW", s.Zw);
    inf.SetInt("SWORD", s.Sword);
    inf.SetInt("PAUSE", s.Pause);
    inf.SetInt("MUSIC", s.Music);
    inf.SetInt("SE", s.Se);
    inf.SetInt("COLOR", s.Color);
}

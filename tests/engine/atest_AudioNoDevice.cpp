// No audio device at all (HOME holds no ALSA set-up and there is no sound card): sound
// effects and music fail quietly and everything else goes on.
#include "MirqBgmPlayer.h"
#include "MirqLog.h"
#include "MirqSound.h"
#include "MirqWindowBase.h"
#include "support/TestSupport.h"

#include <string>

namespace {

std::string Fixture(const char* name)
{
    return std::string(ZV_AUDIO_FIXTURES) + "/" + name;
}

} // namespace

TEST(AudioNoDevice, SoundEffectsFailQuietly)
{
    std::string log = zvtest::FreshDir() + "/sound.log";
    MirqLogOpen(log.c_str(), 0);
    CMirqWindowBase window;
    window.SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_HIDE);
    ASSERT_EQ(window.CreateMainWindow("ZvNoDeviceTest", "no device", 64, 64, 101), 0);

    CMirqSound sound;
    EXPECT_EQ(sound.Initialize(window.GetWindow()), 0);
    std::string file = Fixture("effect.wav");
    EXPECT_FALSE(sound.LoadWave(0, file.c_str()));
    EXPECT_EQ(sound.GetBuffer(0), nullptr);
    sound.SetVolume(128);
    sound.Play(0, 0);
    sound.ReleaseSlot(0);
    EXPECT_EQ(zvtest::ReadFile(log, false),
              "Err :DirectSound オブジェクトの作成に失敗しました。ErrorCode[000A0001]\n"
              "Info:サウンドデータを読み込みます。[0]\n"
              "Err :サウンドファイル[" + file + "]の読み込みに失敗しました。ErrorCode[000A0006]\n");
    DestroyWindow(window.GetWindow());
}

TEST(AudioNoDevice, MusicRefusesWhatNeedsTheDevice)
{
    EXPECT_FALSE(CMirqBgmPlayer::HasDevice());
    std::string log = zvtest::FreshDir() + "/music.log";
    MirqLogOpen(log.c_str(), 0);
    CMirqBgmPlayer player;
    EXPECT_FALSE(player.Play(Fixture("tone_play.ogg").c_str()));
    // Without a device no file is read, so none is reported as unreadable.
    EXPECT_FALSE(player.Play("missing.ogg"));
    EXPECT_EQ(zvtest::ReadFile(log, false), "");
    MirqLogOpen("", 0);
    EXPECT_EQ(player.GetState(), MirqBgmStopped);
    EXPECT_FALSE(player.Stop());
    // What needs no device still answers.
    EXPECT_TRUE(player.SetLoopCount(1));
    EXPECT_TRUE(player.SetVolume(0.5f));
    EXPECT_TRUE(player.Resume());
    EXPECT_TRUE(player.Pause());
    EXPECT_EQ(player.DecodeBuffer(), -1);
}

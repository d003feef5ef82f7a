// The stage's replay step (CVRKTStage members): it records the seed and the button words of
// every running frame, or plays them back. The file's words are read and written in
// VRKTReplayFile.
#include "VRKTReplayFile.h"

#include "MirqDirectory.h"
#include "MirqFileList.h"
#include "MirqLog.h"
#include "MirqLogCodes.h"
#include "VRKT.h"
#include "VRKTStage.h"

#include <cstdlib>
#include <string>

namespace {

// A replay that cannot be made or shows nothing is named in the log; the game goes on as
// before, unrecorded or at the title.
void LogReplay(const std::string& file, const char* reason)
{
    std::string text = "リプレイファイル[" + file + "]" + reason;
    MirqLogCode(MIRQ_CODE_MESSAGE, "CVRKTStage::ReplayStep", text.c_str());
}

} // namespace

bool CVRKTStage::EndPlaybackOnLiveButton()
{
    bool playback = ReplayMode == VRKTReplayPlayRequested || (ReplayMode == VRKTReplayPlaying && ReplayFile);
    if (!playback || m_app->GetButtons() == 0) {
        return false;
    }
    m_app->SetNextScene(VRKTSceneTitle);
    if (ReplayFile) {
        std::fclose(ReplayFile);
        ReplayFile = nullptr;
    }
    return true;
}

int CVRKTStage::ReplayStep()
{
    // The file a playback opens in this step, whose first frame this step reads too.
    std::string starting;
    switch (ReplayMode) {
    case VRKTReplayRecordRequested: {
        std::time_t now = std::time(nullptr);
        char name[64];
        VRKTReplayFileName(name, sizeof(name), *std::localtime(&now));
        ReplayFile = std::fopen(name, "wb");
        if (!ReplayFile) {
            // No replay folder, or a file in its place: the game goes on unrecorded.
            LogReplay(name, "を作成できません。このゲームは記録されません。");
            ReplayMode = VRKTReplayNone;
            return 0;
        }
        uint32_t seed = static_cast<uint32_t>(now);
        m_app->GetRandom()->SetSeed(seed);
        VRKTReplayWriteWord(ReplayFile, seed);
        ReplayMode = VRKTReplayRecording;
    }
        // This frame is the first recorded one.
        [[fallthrough]];
    case VRKTReplayRecording:
        VRKTReplayWriteWord(ReplayFile, m_app->GetPreviousButtons());
        VRKTReplayWriteWord(ReplayFile, m_app->GetButtons());
        return 0;
    case VRKTReplayPlayRequested: {
        const char* pattern = ".\\replay\\*.rep";
        CMirqFileList files;
        files.Enumerate(pattern);
        {
            // Comes back to exactly where it was, also when the folder is missing.
            CMirqDirectoryScope folder(".\\replay");
            if (files.GetCount() > 0) {
                int index = 0;
                if (files.GetCount() > 1) {
                    index = std::rand() % files.GetCount();
                    MirqLogWrite(files.GetName(index));
                }
                starting = std::string(".\\replay\\") + files.GetName(index);
                ReplayFile = std::fopen(files.GetName(index), "rb");
            }
        }
        if (!ReplayFile) {
            if (starting.empty()) {
                LogReplay(pattern, "がありません。");
            } else {
                LogReplay(starting, "を開けません。");
            }
            m_app->SetNextScene(VRKTSceneTitle);
            return 0;
        }
        // A file shorter than the seed plays with seed 0 and ends in this same step.
        uint32_t seed = 0;
        VRKTReplayReadWord(ReplayFile, &seed);
        m_app->GetRandom()->SetSeed(seed);
        ReplayMode = VRKTReplayPlaying;
    }
        // This frame is the first played one.
        [[fallthrough]];
    case VRKTReplayPlaying: {
        if (!ReplayFile) {
            return 0;
        }
        if (EndPlaybackOnLiveButton()) {
            return 0;
        }
        uint32_t previous = 0;
        uint32_t current = 0;
        bool whole = VRKTReplayReadWord(ReplayFile, &previous);
        whole = VRKTReplayReadWord(ReplayFile, &current) && whole;
        m_app->SetPreviousButtons(previous);
        m_app->SetButtons(current);
        if (!whole) {
            if (!starting.empty()) {
                LogReplay(starting, "に再生できるフレームがありません。");
            }
            m_app->SetNextScene(VRKTSceneTitle);
        }
        return 0;
    }
    default:
        return 0;
    }
}

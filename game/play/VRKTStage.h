// The game scene: owns every object of a game, runs the stage script, freezes the game
// while the script shows its pause or continue screen, orders each frame's updates and
// draws, adds the frame's points to the score, and records or plays back the replay.
#pragma once
#include "VRKTHud.h"
#include "VRKTLightTrack.h"
#include "VRKTSceneBase.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class CMirqCamera;
class CMirqLight;
class CVRKTMyShip;
class CVRKTBGControl;
class CVRKTEnemyControl;
class CVRKTEnemyShotControl;
class CVRKTShader1Boss;
class CVRKTPowerView;
class CVRKTItem;
class CVRKTPlacementTable;
class CVRKTScriptData;

// ReplayMode values.
enum VRKTReplayMode {
    VRKTReplayNone = 0,
    VRKTReplayPlayRequested = 1,
    VRKTReplayRecordRequested = 2,
    VRKTReplayPlaying = 3,
    VRKTReplayRecording = 4,
};

class CVRKTStage : public CVRKTSceneBase {
public:
    CVRKTStage(CVRKT* app, int32_t sceneId);
    // Exit paths delete the stage without Release: the replay file is closed here too.
    ~CVRKTStage() override;

    int Init() override;
    int Load() override;
    int Release() override;
    int Update() override;
    int UpdateAfter() override;
    int Render() override;
    int RenderAfter() override;
    int PostProcess() override;
    int RenderLayout() override;
    int OnScriptReload() override;
    void SetTimer(int32_t timer) override;
    void SetSequence(int32_t sequence) override;

    // The debug jump: stage frame, background camera and music together.
    void JumpToFrame(int32_t frame);
    bool IsHalted() const;
    bool GetPauseFlag() const { return PauseFlag; }
    bool GetContinueFlag() const { return ContinueFlag; }
    void StartContinue();
    // The stage's state into its script record before a call of its module, and what the
    // script may change back after the update call. The copy is the given shape; it stands
    // because the record is what the script binding reaches field by field, and the stage
    // decides what the script may write back.
    void ExportScriptData();
    void ImportScriptData();
    void LoadBossShader(int stage);
    // The replay (VRKTStageReplay.cpp): records or plays the frame's button words.
    int ReplayStep();
    // Any live button ends a playback: the title is asked for and the file closed. True
    // when it did.
    bool EndPlaybackOnLiveButton();

    CVRKTMyShip* GetMyShip() const { return m_myShip; }
    CVRKTEnemyControl* GetEnemyControl() const { return m_enemyControl; }
    CVRKTEnemyShotControl* GetEnemyShotControl() const { return m_enemyShotControl; }
    CVRKTItem* GetItem() const { return m_item; }
    CMirqCamera* GetCamera() const { return m_camera; }
    CMirqLight* GetLight() const { return m_light; }
    CVRKTBGControl* GetBGControl() const { return m_bgControl; }
    CVRKTPowerView* GetPowerView() const { return m_powerView; }
    CVRKTPlacementTable* GetPlacementTable() const { return m_placementTable; }
    const D3DXVECTOR3* GetScreenAxisX() const { return &ScreenAxisX; }
    const D3DXVECTOR3* GetScreenAxisY() const { return &ScreenAxisY; }
    // (0, 0) without a ship.
    const float* GetMyShipScreenPos();
    const VRKTLightKey* GetLightKey() const { return &LightKey; }

    // What a dying enemy adds to this frame's points.
    // Summed in 64 bits, as the score they go into: scripts give enemies any value.
    void AddLaserScore(int32_t points) { LaserScore += points; }
    void AddBaseScore(int32_t points) { BaseScore += points; }
    int64_t GetLaserScore() const { return LaserScore; }
    int64_t GetBaseScore() const { return BaseScore; }
    void SetStageClearSequence(int32_t value) { StageClearSequence = value; }
    int32_t GetReplayMode() const { return ReplayMode; }
    void SetReplayMode(int32_t mode) { ReplayMode = mode; }

protected:
    void DestroyObjects();
    void ComputeScreenAxes();
    void FollowOwners();
    void SetLights();
    // One of the late passes on the parts that take it: ship, background, enemies, items.
    void RunParts(int (CVRKTSceneBase::*pass)());

    VRKTLightKey LightKey;
    int64_t LaserScore;
    int64_t BaseScore;
    int32_t ReplayMode;
    std::FILE* ReplayFile;
    int32_t Cursor;
    bool PauseFlag;
    int32_t PauseSequence;
    int32_t ContinueSequence;
    int32_t ContinueCountDown;
    bool ContinueFlag;
    int32_t ContinueCount;
    int32_t StageClearSequence;
    CVRKTMyShip* m_myShip;
    CVRKTBGControl* m_bgControl;
    CVRKTEnemyControl* m_enemyControl;
    CVRKTEnemyShotControl* m_enemyShotControl;
    CMirqCamera* m_camera;
    CMirqLight* m_light;
    CVRKTShader1Boss* m_shader1Boss;
    CVRKTPowerView* m_powerView;
    CVRKTItem* m_item;
    CVRKTPlacementTable* m_placementTable;
    CVRKTLightTrack* m_lightTrack;
    CVRKTScriptData* m_scriptData;
    D3DXVECTOR3 ScreenAxisX;
    D3DXVECTOR3 ScreenAxisY;
    std::vector<VRKTHudDraw> m_hud;  // reused every frame
    float m_noShipPos[2];
};

// The player's ship: moved by the direction buttons, owner of the four weapons (shots,
// sword, lock-on markers, homing lasers), keeper of the gauges the HUD shows, and the
// invincibility and death sequence after a hit.
#pragma once
#include "VRKTObjBase.h"

#include <cstdint>

class CMirqModel;
class CVRKTStage;
class CVRKTLaser;
class CVRKTEnemyLock;
class CVRKTSword;
class CVRKTMyShot;

enum VRKTShipState {
    VRKTShipNormal = 0,
    VRKTShipDeath = 3,
};

enum VRKTShotUnit {
    VRKTShotRapid = 0,
    VRKTShotCharge = 1,
    VRKTShotLaser = 2,
};

// The debug read-out's name of a shot unit; "NO UNIT" for any unit without one.
const char* VRKTShotUnitName(int unit);
// Starts an effect for the ship's side: no rotation offset, owner -1. Nothing without an
// effect system.
void VRKTSpawnShipEffect(CVRKT* app, int effect, float x, float y);
// The stage camera's view, or null before the stage has made its camera.
const D3DXMATRIX* VRKTStageView(CVRKTStage* stage);
// 32 point pairs (64 x, y points) of a turning ring around a centre: pair i at the angle
// i * step + turn degrees, its first point at the radius and its second at half of it.
void VRKTRingPoints(float* points, const float* centre, float radius, float step, float turn);

class CVRKTMyShip : public CVRKTObjBase {
public:
    CVRKTMyShip(CVRKT* app, CVRKTStage* stage);
    ~CVRKTMyShip() override;

    int Init() override;
    int Release() override;
    int Update() override;
    int UpdateAfter() override;
    int Render() override;
    int RenderAfter() override;
    int PostProcess() override;
    int RenderLayout() override;

    int GetLives() const { return m_lives; }
    void SetLife(int lives) { m_lives = lives; }
    void AddLives(int n);
    int GetLivesMax() const { return m_livesMax; }
    int GetPower() const { return m_power; }
    int GetPowerMax() const { return m_powerMax; }
    void AddPower(int n);
    void AddSwordGauge(int n);
    void SetSwordGauge(int n);
    int GetSwordGauge() const { return m_swordGauge; }
    int GetSwordMax() const { return m_swordMax; }
    int GetExtendPieces() const { return m_extendPieces; }
    int GetExtendLimit() const { return m_extendLimit; }
    void AddExtendPiece(int n);
    int GetLockFree() const { return m_lockFree; }
    int GetLockMax() const { return m_lockMax; }
    void SetLockFree(int n);
    bool IsInvincible() const { return m_invincible > 0; }
    void SetInvincible(int n) { m_invincible = n; }
    void StartDeath(int n);
    uint8_t GetFacing() const { return m_facing; }
    void SetFacing(uint8_t facing) { m_facing = facing; }
    CVRKTSword* GetSword() const { return m_sword; }
    // True when no lives remain.
    bool Miss();
    int FireSpread(int n);
    int FireTwin(int damage);
    int FireCharged(int damage);
    // The laser slot started at the enemy, or -1 when every slot is busy.
    int FireLaserAt(int enemy);

    // What the frame step and the tests read.
    int GetState() const { return m_state; }
    int GetStateTimer() const { return m_stateTimer; }
    int GetLockHold() const { return m_lockHold; }
    int GetShotCounter() const { return m_shotCounter; }
    int GetShotUnit() const { return m_shotUnit; }
    CVRKTMyShot* GetShots() const { return m_shots; }
    CVRKTLaser* GetLasers() const { return m_lasers; }
    CVRKTEnemyLock* GetEnemyLock() const { return m_enemyLock; }

protected:
    void Move(uint32_t buttons);
    void FireShotUnit(uint32_t buttons, uint32_t previous);
    void LaserButton(uint32_t buttons, uint32_t previous);
    void SwordButton(uint32_t buttons, uint32_t previous);
    void DeathEffects();
    void PlaySound(int slot);
    // One of the late passes on the weapons: lasers, sword, shots, lock markers.
    void RunWeapons(int (CVRKTSceneBase::*pass)());

    float m_moveFactor;
    CVRKTStage* m_stage;
    CMirqModel* m_model;
    int32_t m_laserSlots;
    CVRKTLaser* m_lasers;
    CVRKTEnemyLock* m_enemyLock;
    int32_t m_lockHold;
    CVRKTSword* m_sword;
    uint8_t m_facing;
    CVRKTMyShot* m_shots;
    int32_t m_shotCounter;
    int32_t m_shotUnit;
    int32_t m_state;
    int32_t m_stateTimer;
    int32_t m_invincible;
    int32_t m_lockFree;
    int32_t m_lockMax;
    int32_t m_swordGauge;
    int32_t m_swordMax;
    int32_t m_extendPieces;
    int32_t m_extendLimit;
    int32_t m_lives;
    int32_t m_livesMax;
    int32_t m_power;
    int32_t m_powerMax;
    // Set by Update, taken by UpdateAfter: weapons frozen in a halted frame hit nothing.
    bool m_weaponsMoved;
};

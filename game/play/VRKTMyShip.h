// The player's ship: moved by the direction buttons, owner of the four weapons, keeper of
// the gauges the HUD shows. A stand-in for now: the gauges and their limits work, the
// movement, the weapons and the drawing are filled in later.
#pragma once
#include "VRKTObjBase.h"

#include <cstdint>

class CMirqModel;
class CVRKTStage;
class CVRKTLaser;
class CVRKTEnemyLock;
class CVRKTSword;
class CVRKTMyShot;

class CVRKTMyShip : public CVRKTObjBase {
public:
    CVRKTMyShip(CVRKT* app, CVRKTStage* stage);
    ~CVRKTMyShip() override;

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
    bool Miss();
    int FireSpread(int n);
    int FireTwin(int damage);
    int FireCharged(int damage);
    int FireLaserAt(int enemy);

protected:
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
};

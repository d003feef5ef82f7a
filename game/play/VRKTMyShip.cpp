#include "VRKTMyShip.h"

namespace {

int Limit(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

} // namespace

CVRKTMyShip::CVRKTMyShip(CVRKT* app, CVRKTStage* stage)
    : CVRKTObjBase(app), m_moveFactor(0.4f), m_stage(stage), m_model(nullptr), m_laserSlots(120),
      m_lasers(nullptr), m_enemyLock(nullptr), m_lockHold(0), m_sword(nullptr), m_facing(0), m_shots(nullptr),
      m_shotCounter(0), m_shotUnit(0), m_state(0), m_stateTimer(0), m_invincible(0), m_lockFree(8), m_lockMax(8),
      m_swordGauge(1024), m_swordMax(1024), m_extendPieces(0), m_extendLimit(16), m_lives(6), m_livesMax(6),
      m_power(0), m_powerMax(65535)
{
}

CVRKTMyShip::~CVRKTMyShip()
{
}

void CVRKTMyShip::AddLives(int n)
{
    m_lives = Limit(m_lives + n, 0, 6);
}

void CVRKTMyShip::AddPower(int n)
{
    m_power = Limit(m_power + n, 0, m_powerMax);
}

void CVRKTMyShip::AddSwordGauge(int n)
{
    m_swordGauge = Limit(m_swordGauge + n, 0, m_swordMax);
}

void CVRKTMyShip::SetSwordGauge(int n)
{
    m_swordGauge = Limit(n, 0, m_swordMax);
}

void CVRKTMyShip::AddExtendPiece(int)
{
}

void CVRKTMyShip::SetLockFree(int n)
{
    m_lockFree = Limit(n, 0, m_lockMax);
}

void CVRKTMyShip::StartDeath(int n)
{
    m_state = 3;
    m_stateTimer = n;
}

bool CVRKTMyShip::Miss()
{
    return false;
}

int CVRKTMyShip::FireSpread(int)
{
    return 0;
}

int CVRKTMyShip::FireTwin(int)
{
    return 0;
}

int CVRKTMyShip::FireCharged(int)
{
    return 0;
}

int CVRKTMyShip::FireLaserAt(int)
{
    return -1;
}

// The record an enemy's script works on, with the enemy's bullet-pattern and command
// methods. A stand-in for now: the fields, the copies and the methods are filled in later.
#pragma once

class CVRKT;
class CVRKTStage;
class CVRKTEnemyShotControl;

class CVRKTEnemyData {
public:
    CVRKTEnemyData();  // a script-made record: the one application, no stage
    CVRKTEnemyData(CVRKT* app, CVRKTStage* stage);

    void SetShotControl(CVRKTEnemyShotControl* shots) { m_shots = shots; }

    CVRKT* m_app;
    CVRKTStage* m_stage;
    CVRKTEnemyShotControl* m_shots;
};

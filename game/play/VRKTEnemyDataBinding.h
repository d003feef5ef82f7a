// The enemy record as the script class "CVRKTEnemyData".
#pragma once
#include "xtal.h"

class CVRKTEnemyData;

extern const xtal::ClassSymbol VRKTEnemyDataSymbol;

// The class object of the current runtime.
xtal::Handle GetEnemyDataClass();

// A by-reference object for an enemy's own record; the caller revokes it after the call.
xtal::Handle WrapEnemyData(CVRKTEnemyData* record);

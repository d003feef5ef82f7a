// What the scene table (VRKTSceneTable.cpp) defines besides CVRKT::CreateScene: the classes
// whose names VRKTDefineClassNames gives every compiled module, in the order of a load and
// in that of a reload.
//
// The two orders are given, and they stand as two: nothing can tell them apart. Each name
// is defined on its own, a name the module has taken already stays as it is, and a script
// cannot list a module's members, so the order shows nowhere but in these arrays. Neither
// is a fault to mend; tests/game/wtest_VRKTSceneTable.cpp pins both, so that a change to one
// is made on purpose.
#pragma once
#include "xtal.h"

const int VRKT_CLASS_NAME_COUNT = 4;

extern const xtal::ClassSymbol* const VRKTLoadClassOrder[VRKT_CLASS_NAME_COUNT];
extern const xtal::ClassSymbol* const VRKTReloadClassOrder[VRKT_CLASS_NAME_COUNT];

// Where the application reaches into the gameplay: the scenes it constructs (the stage
// among them), the script classes every module gets (the enemy record among them) and the
// ship that debug key L refills. Nothing else under game/ includes a gameplay header.
#include "VRKT.h"

#include "VRKTCards.h"
#include "VRKTCircleLogo.h"
#include "VRKTEnemyDataBinding.h"
#include "VRKTMyShip.h"
#include "VRKTOpening.h"
#include "VRKTSceneBase.h"
#include "VRKTSceneTable.h"
#include "VRKTScriptBinding.h"
#include "VRKTStage.h"
#include "VRKTTestScene.h"
#include "VRKTTestTerminal.h"
#include "VRKTTitle.h"

#include <new>

// Each scene is made with nothrow new, so the result is null when allocation fails. Any id without
// a case, the title's own among them, yields the title scene.
CVRKTSceneBase* CVRKT::CreateScene(int32_t id)
{
    switch (id) {
    case VRKTSceneLogo:
        return new (std::nothrow) CVRKTCircleLogo(this, 0);
    case VRKTSceneTrialEnd:
        return new (std::nothrow) CVRKTTrialEnd(this);
    case VRKTSceneGameOver:
        return new (std::nothrow) CVRKTGameOver(this);
    case VRKTSceneTest:
        return new (std::nothrow) CVRKTTestScene(this);
    case VRKTSceneTerminal:
        return new (std::nothrow) CVRKTTestTerminal(this);
    case VRKTSceneOpening:
        return new (std::nothrow) CVRKTOpening(this, 0);
    case VRKTSceneStageRecord:
    case VRKTSceneStageReplay: {
        CVRKTStage* stage = new (std::nothrow) CVRKTStage(this, 0);
        if (stage) {
            // Record and replay share one stage class and differ only in the mode set here; a null
            // stage is returned without it.
            stage->SetReplayMode(id == VRKTSceneStageRecord ? VRKTReplayRecordRequested : VRKTReplayPlayRequested);
        }
        return stage;
    }
    default:
        return new (std::nothrow) CVRKTTitle(this, 0);
    }
}

// The dynamic_cast is null unless the current scene is a stage, so outside a stage, or in a stage
// without a ship, nothing changes; otherwise life becomes 6.
void CVRKT::RefillShipLife()
{
    CVRKTStage* stage = dynamic_cast<CVRKTStage*>(m_scene);
    if (stage && stage->GetMyShip()) {
        stage->GetMyShip()->SetLife(6);
    }
}

const xtal::ClassSymbol* const VRKTLoadClassOrder[VRKT_CLASS_NAME_COUNT] = {
    &VRKTEnemyDataSymbol, &VRKTOpeningSymbol, &VRKTScriptDataSymbol, &VRKTMainScriptSymbol,
};
// The same four symbols as the load order, with the script data and opening classes swapped.
const xtal::ClassSymbol* const VRKTReloadClassOrder[VRKT_CLASS_NAME_COUNT] = {
    &VRKTEnemyDataSymbol, &VRKTScriptDataSymbol, &VRKTOpeningSymbol, &VRKTMainScriptSymbol,
};

// Any order other than VRKTClassNamesLoad picks the reload table; each symbol's name is bound on
// the module to the runtime's class object for that symbol.
void VRKTDefineClassNames(xtal::Runtime& runtime, const xtal::Handle& module, VRKTClassNameOrder order)
{
    const xtal::ClassSymbol* const* classes = order == VRKTClassNamesLoad ? VRKTLoadClassOrder : VRKTReloadClassOrder;
    for (int i = 0; i < VRKT_CLASS_NAME_COUNT; ++i) {
        runtime.Define(module, classes[i]->name, runtime.Class(*classes[i]));
    }
}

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
#include "VRKTScriptBinding.h"
#include "VRKTStage.h"
#include "VRKTTestScene.h"
#include "VRKTTestTerminal.h"
#include "VRKTTitle.h"

#include <new>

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
            stage->SetReplayMode(id == VRKTSceneStageRecord ? VRKTReplayRecordRequested : VRKTReplayPlayRequested);
        }
        return stage;
    }
    default:
        return new (std::nothrow) CVRKTTitle(this, 0);
    }
}

void CVRKT::RefillShipLife()
{
    CVRKTStage* stage = dynamic_cast<CVRKTStage*>(m_scene);
    if (stage && stage->GetMyShip()) {
        stage->GetMyShip()->SetLife(6);
    }
}

void VRKTDefineClassNames(xtal::Runtime& runtime, const xtal::Handle& module, VRKTClassNameOrder order)
{
    runtime.Define(module, "CVRKTEnemyData", runtime.Class(VRKTEnemyDataSymbol));
    if (order == VRKTClassNamesLoad) {
        runtime.Define(module, "CVRKTOpening", runtime.Class(VRKTOpeningSymbol));
        runtime.Define(module, "CVRKTScriptData", runtime.Class(VRKTScriptDataSymbol));
    } else {
        runtime.Define(module, "CVRKTScriptData", runtime.Class(VRKTScriptDataSymbol));
        runtime.Define(module, "CVRKTOpening", runtime.Class(VRKTOpeningSymbol));
    }
    runtime.Define(module, "CVRKTMainScript", runtime.Class(VRKTMainScriptSymbol));
}

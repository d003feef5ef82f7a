// The title: pictures, music and a stream of particles along the bottom edge; the
// module "script_title" draws and runs the menus. The menu page is the scene's sub-state
// number, and each page keeps its own cursor.
#pragma once
#include "VRKTSceneBase.h"

class CVRKTScriptData;

const int VRKT_TITLE_PAGES = 16;

class CVRKTTitle : public CVRKTSceneBase {
public:
    CVRKTTitle(CVRKT* app, int32_t sceneId);

    int Init() override;
    int Load() override;
    int Release() override;
    int Update() override;
    int UpdateAfter() override { return 0; }
    int RenderBefore() override { return 0; }
    int Render() override;
    int RenderAfter() override;
    int PostProcess() override;
    int OnScriptReload() override;
    // A page outside 0 to 15 has no cursor: it is ignored and the page stays.
    void SetSceneID(int32_t page) override;

    CVRKTScriptData* GetScriptData() const { return m_scriptData; }
    int32_t GetCursor(int32_t page) const;

private:
    void ExportScriptData();
    void ImportScriptData();

    int32_t m_inputShot;
    int32_t m_inputLaser;
    int32_t m_inputSword;
    int32_t m_inputPause;
    int32_t* m_cursors;
    int32_t* m_savedCursors;
    CVRKTScriptData* m_scriptData;
};

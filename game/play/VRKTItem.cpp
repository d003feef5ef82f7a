#include "VRKTItem.h"

CVRKTItem::CVRKTItem(CVRKT* app, int32_t sceneId)
    : CVRKTSceneBase(app, sceneId), m_model(nullptr), m_records(nullptr), m_count(0), m_magnetRadius(0.0f)
{
}

CVRKTItem::~CVRKTItem()
{
}

int CVRKTItem::Create(int count)
{
    return count <= 0 ? -1 : 0;
}

void CVRKTItem::Spawn(const D3DXVECTOR3*, float, int)
{
}

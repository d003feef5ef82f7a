#include "VRKTPowerView.h"

CVRKTPowerView::CVRKTPowerView(CVRKT* app) : CVRKTSceneBase(app, 0), m_popups(nullptr), m_count(0)
{
}

CVRKTPowerView::~CVRKTPowerView()
{
}

int CVRKTPowerView::Alloc(int count)
{
    return count <= 0 ? -1 : 0;
}

int CVRKTPowerView::Add(float, float)
{
    return -1;
}

void CVRKTPowerView::SetNewValues(int)
{
}

// World/screen conversion with a given viewport: no window, no device.
#include "MirqGraphic.h"
#include "support/TestSupport.h"

namespace {

struct Scene {
    D3DVIEWPORT9 viewport;
    D3DXMATRIX projection;
    D3DXMATRIX view;
    D3DXVECTOR3 eye;

    Scene(D3DXVECTOR3 eyeAt, D3DXVECTOR3 lookAt, D3DXVECTOR3 up)
    {
        viewport = { 10, 20, 200, 100, 0.0f, 1.0f };
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 2.0f, 1.0f, 1000.0f);
        eye = eyeAt;
        D3DXMatrixLookAtLH(&view, &eye, &lookAt, &up);
    }
};

} // namespace

TEST(MirqGraphicConvert, ProjectsIntoTheGivenViewport)
{
    Scene s(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3DXVECTOR2 out(-1, -1);
    D3DXVECTOR3 origin(0, 0, 0);
    MirqProjectToScreen(&out, &origin, &s.viewport, &s.projection, &s.view);
    EXPECT_NEAR(out.x, 110.0f, 1e-3f);  // viewport x + width / 2
    EXPECT_NEAR(out.y, 70.0f, 1e-3f);   // viewport y + height / 2
    // Up in the world is up on the screen, right is right.
    D3DXVECTOR3 upRight(1, 1, 0);
    MirqProjectToScreen(&out, &upRight, &s.viewport, &s.projection, &s.view);
    EXPECT_GT(out.x, 110.0f);
    EXPECT_LT(out.y, 70.0f);
}

TEST(MirqGraphicConvert, UnprojectsOntoTheGround)
{
    // Looking down at the origin from above and behind.
    Scene s(D3DXVECTOR3(0, 50, -50), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3DXVECTOR3 out(7, 7, 7);
    MirqUnprojectToPlane(&out, 110.0f, 70.0f, &s.viewport, &s.projection, &s.view, &s.eye);
    EXPECT_NEAR(out.x, 0.0f, 1e-2f);
    EXPECT_NEAR(out.y, 0.0f, 1e-4f);
    EXPECT_NEAR(out.z, 0.0f, 1e-2f);
    // Round trip of a ground point.
    D3DXVECTOR3 ground(12, 0, 8);
    D3DXVECTOR2 screen;
    MirqProjectToScreen(&screen, &ground, &s.viewport, &s.projection, &s.view);
    MirqUnprojectToPlane(&out, screen.x, screen.y, &s.viewport, &s.projection, &s.view, &s.eye);
    EXPECT_NEAR(out.x, 12.0f, 0.05f);
    EXPECT_NEAR(out.z, 8.0f, 0.05f);
}

TEST(MirqGraphicConvert, LevelRayAnswersOnThePlaneZ100)
{
    Scene s(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3DXVECTOR3 out(7, 7, 7);
    MirqUnprojectToPlane(&out, 110.0f, 70.0f, &s.viewport, &s.projection, &s.view, &s.eye);
    EXPECT_NEAR(out.x, 0.0f, 1e-3f);
    EXPECT_NEAR(out.y, 0.0f, 1e-3f);
    EXPECT_NEAR(out.z, 100.0f, 1e-2f);
}

TEST(MirqGraphicConvert, LineParallelToThePlaneGivesTheOrigin)
{
    // A level ray along x never meets z = 100; the answer is fixed, not left over.
    Scene s(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3DXVECTOR3 out(7, 7, 7);
    MirqUnprojectToPlane(&out, 110.0f, 70.0f, &s.viewport, &s.projection, &s.view, &s.eye);
    EXPECT_EQ(out, D3DXVECTOR3(0, 0, 0));
}

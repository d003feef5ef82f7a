// Lights, fog and camera: the device state after Enable, Disable and Apply.
#include "GraphicTestSupport.h"

#include "MirqCamera.h"
#include "MirqFog.h"
#include "MirqLight.h"

#include <cstring>

using namespace zvgfx;

namespace {

// Fixture that borrows the shared test device's graphic object; the assertion in SetUp ends the
// test before a null device could be used.
class MirqSceneState : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_graphic = SharedDevice().graphic;
        ASSERT_NE(m_graphic->GetDevice(), nullptr);
        m_device = m_graphic->GetDevice();
    }

    CMirqGraphic* m_graphic = nullptr;
    IDirect3DDevice9* m_device = nullptr;
};

// Brace-initialises the colour fields in r, g, b, a order, so each argument lands in the field of
// the same name.
D3DCOLORVALUE Color(float r, float g, float b, float a)
{
    D3DCOLORVALUE c = { r, g, b, a };
    return c;
}

D3DVECTOR Vector(float x, float y, float z)
{
    D3DVECTOR v = { x, y, z };
    return v;
}

BOOL LightOn(IDirect3DDevice9* device, DWORD index)
{
    // Starts at 7, which is neither TRUE nor FALSE, so a GetLightEnable call that writes nothing
    // cannot pass EXPECT_FALSE.
    BOOL on = 7;
    device->GetLightEnable(index, &on);
    return on;
}

// Float render states are held as the float's raw bit pattern in a DWORD, and memcpy copies those
// bits without an aliasing cast; Bits(1.0f) gives 0x3F800000.
DWORD Bits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, sizeof(d));
    return d;
}

} // namespace

TEST_F(MirqSceneState, LightsAreSetEnabledAndDisabled)
{
    CMirqLight lights(m_graphic);
    // The value 0x55 is neither TRUE nor FALSE, so any write to the lighting state by Enable or
    // Disable would show in the next two checks.
    m_device->SetRenderState(D3DRS_LIGHTING, 0x55);
    // Without records neither call touches the device.
    lights.Enable();
    EXPECT_EQ(RenderState(m_device, D3DRS_LIGHTING), 0x55u);
    lights.Disable();
    EXPECT_EQ(RenderState(m_device, D3DRS_LIGHTING), 0x55u);

    // Create(2) makes records 0 and 1 only, which is why index 2 and index -1 below fall outside
    // the set.
    lights.Create(2);
    lights.SetLight(0, Color(1, 0.5f, 0.25f, 1), Color(0.1f, 0.2f, 0.3f, 0.4f), Color(0, 0, 0.5f, 1),
                    Vector(0, -1, 0));
    lights.SetLight(1, Color(0.5f, 0.5f, 0.5f, 1), Color(0, 0, 0, 0), Color(0.2f, 0.2f, 0.2f, 1), Vector(1, 0, 0));
    // The record is copied before the out-of-range calls so it can be compared byte for byte with
    // the record afterwards.
    D3DLIGHT9 before = *lights.GetRecord(1);
    // Indices outside the set change nothing.
    lights.SetLight(2, Color(9, 9, 9, 9), Color(9, 9, 9, 9), Color(9, 9, 9, 9), Vector(9, 9, 9));
    lights.SetLight(-1, Color(9, 9, 9, 9), Color(9, 9, 9, 9), Color(9, 9, 9, 9), Vector(9, 9, 9));
    EXPECT_EQ(std::memcmp(lights.GetRecord(1), &before, sizeof(before)), 0);
    EXPECT_EQ(lights.GetRecord(2), nullptr);

    lights.Enable();
    EXPECT_EQ(RenderState(m_device, D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
    EXPECT_EQ(RenderState(m_device, D3DRS_AMBIENT), 0x00808080u);
    EXPECT_EQ(RenderState(m_device, D3DRS_SHADEMODE), static_cast<DWORD>(D3DSHADE_GOURAUD));
    for (DWORD i = 0; i < 2; ++i) {
        D3DLIGHT9 onDevice;
        // Filling with 0xCC means every compared field has to be written by GetLight rather than
        // left over from the stack.
        std::memset(&onDevice, 0xCC, sizeof(onDevice));
        ASSERT_EQ(m_device->GetLight(i, &onDevice), D3D_OK);
        EXPECT_EQ(onDevice.Type, D3DLIGHT_DIRECTIONAL);
        // memcmp compares exact bits, so the colours and direction must reach the device
        // unchanged, not just close in value.
        EXPECT_EQ(std::memcmp(&onDevice.Diffuse, &lights.GetRecord(i)->Diffuse, sizeof(D3DCOLORVALUE)), 0);
        EXPECT_EQ(std::memcmp(&onDevice.Specular, &lights.GetRecord(i)->Specular, sizeof(D3DCOLORVALUE)), 0);
        EXPECT_EQ(std::memcmp(&onDevice.Ambient, &lights.GetRecord(i)->Ambient, sizeof(D3DCOLORVALUE)), 0);
        EXPECT_EQ(std::memcmp(&onDevice.Direction, &lights.GetRecord(i)->Direction, sizeof(D3DVECTOR)), 0);
        EXPECT_TRUE(LightOn(m_device, i));
    }
    EXPECT_EQ(lights.GetRecord(0)->Diffuse.g, 0.5f);
    EXPECT_EQ(lights.GetRecord(0)->Direction.y, -1.0f);
    // SetLight leaves Range at zero in the record.
    EXPECT_EQ(lights.GetRecord(0)->Range, 0.0f);

    lights.Disable();
    EXPECT_FALSE(LightOn(m_device, 0));
    EXPECT_FALSE(LightOn(m_device, 1));
    EXPECT_EQ(RenderState(m_device, D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
}

TEST_F(MirqSceneState, FogStartsAsAfterResetAndReachesTheDevice)
{
    CMirqFog fog(m_graphic);
    // A new fog object already holds the same values the test reads back after Reset.
    EXPECT_EQ(fog.GetColor(), 0xFF98B2B1u);
    EXPECT_EQ(fog.GetStart(), 0.0f);
    EXPECT_EQ(fog.GetEnd(), 0.0f);
    EXPECT_EQ(fog.GetDensity(), 1.0f);

    fog.Enable();
    EXPECT_EQ(RenderState(m_device, D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(RenderState(m_device, D3DRS_FOGCOLOR), 0xFF98B2B1u);
    // Compared as bit patterns through Bits, so only the exact float passes.
    EXPECT_EQ(RenderState(m_device, D3DRS_FOGSTART), Bits(0.0f));
    EXPECT_EQ(RenderState(m_device, D3DRS_FOGEND), Bits(0.0f));
    EXPECT_EQ(RenderState(m_device, D3DRS_FOGDENSITY), Bits(1.0f));

    fog.SetColor(0xFF102030);
    fog.SetRange(10.0f, 250.5f, 0.25f);
    // Enable is called again because SetColor and SetRange change only the stored values; the
    // device sees them on this call.
    fog.Enable();
    EXPECT_EQ(RenderState(m_device, D3DRS_FOGCOLOR), 0xFF102030u);
    EXPECT_EQ(RenderState(m_device, D3DRS_FOGVERTEXMODE), static_cast<DWORD>(D3DFOG_LINEAR));
    EXPECT_EQ(RenderState(m_device, D3DRS_FOGTABLEMODE), static_cast<DWORD>(D3DFOG_NONE));
    EXPECT_EQ(RenderState(m_device, D3DRS_FOGSTART), Bits(10.0f));
    EXPECT_EQ(RenderState(m_device, D3DRS_FOGEND), Bits(250.5f));
    EXPECT_EQ(RenderState(m_device, D3DRS_FOGDENSITY), Bits(0.25f));
    EXPECT_EQ(RenderState(m_device, D3DRS_RANGEFOGENABLE), static_cast<DWORD>(TRUE));

    // Reset puts end and density back to their construction values of 0 and 1.
    fog.Reset();
    EXPECT_EQ(fog.GetEnd(), 0.0f);
    EXPECT_EQ(fog.GetDensity(), 1.0f);
    // Disable clears both the fog switch and range fog, which the second Enable had set.
    fog.Disable();
    EXPECT_EQ(RenderState(m_device, D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(RenderState(m_device, D3DRS_RANGEFOGENABLE), static_cast<DWORD>(FALSE));
}

TEST_F(MirqSceneState, CameraViewFollowsUpdateViewAndTheDeviceFollowsApply)
{
    CMirqCamera camera(m_graphic);
    D3DXMATRIX identity, view, onDevice;
    D3DXMatrixIdentity(&identity);
    // Identity from the start.
    EXPECT_EQ(*camera.GetViewMatrix(), identity);
    D3DXMATRIX other;
    D3DXMatrixTranslation(&other, 5, 6, 7);
    m_device->SetTransform(D3DTS_VIEW, &other);
    // Apply writes the camera's stored identity matrix over the translation placed on the device
    // directly just before.
    EXPECT_TRUE(camera.Apply());
    m_device->GetTransform(D3DTS_VIEW, &onDevice);
    EXPECT_EQ(onDevice, identity);

    D3DXVECTOR3 eye(0, 10, -20), at(0, 0, 5), up(0, 1, 0);
    // Set only stores eye, look-at and up; the view matrix stays as it was until UpdateView.
    camera.Set(&eye, &at, &up);
    EXPECT_EQ(*camera.GetEye(), eye);
    EXPECT_EQ(*camera.GetLookAt(), at);
    EXPECT_EQ(*camera.GetUp(), up);
    // Without UpdateView the previous matrix is applied.
    EXPECT_TRUE(camera.Apply());
    m_device->GetTransform(D3DTS_VIEW, &onDevice);
    EXPECT_EQ(onDevice, identity);

    // UpdateView builds a left-handed look-at matrix from the stored vectors and returns 1, but
    // leaves the device's view transform alone until Apply.
    EXPECT_EQ(camera.UpdateView(), 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    EXPECT_EQ(*camera.GetViewMatrix(), view);
    m_device->GetTransform(D3DTS_VIEW, &onDevice);
    EXPECT_EQ(onDevice, identity);
    EXPECT_TRUE(camera.Apply());
    m_device->GetTransform(D3DTS_VIEW, &onDevice);
    EXPECT_EQ(onDevice, view);
}

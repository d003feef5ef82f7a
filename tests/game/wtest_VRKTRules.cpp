// Device-free rules of the application that live with its scenes: the looks of the screens
// over their frames and the shaders by name. The button word, the settings block and the
// fade colours are the portable core's (tests/game/core).
#include "MirqList.h"
#include "MirqShader.h"
#include "VRKT.h"
#include "VRKTCards.h"
#include "VRKTLoading.h"

#include <gtest/gtest.h>

namespace {

// An application whose shader list a test fills.
class CShaderListApp : public CVRKT {
public:
    CMirqList* UseShaderList()
    {
        m_shaderList = new CMirqList();
        return m_shaderList;
    }
};

} // namespace

TEST(VRKTScreens, LoadingHaloAndCardOverTheirFrames)
{
    struct Halo { int t; float x, y; };
    const Halo halos[] = { { 0, 1.0f, 1.0f }, { 99, 1.2475f, 1.99f }, { 100, 1.25f, 1.25f },
                           { 119, 2.2f, 0.3f }, { 120, 1.0f, 1.0f } };
    for (const Halo& h : halos) {
        float x = 0, y = 0;
        VRKTLoadingHaloScale(h.t, &x, &y);
        EXPECT_NEAR(x, h.x, 1e-5) << h.t;
        EXPECT_NEAR(y, h.y, 1e-5) << h.t;
    }
    struct Card { int t; uint32_t alpha; float scale; };
    const Card cards[] = { { 1, 8, 59.0f / 30 }, { 15, 127, 1.5f }, { 30, 255, 1.0f }, { 539, 255, 1.0f },
                           { 540, 255, 1.0f }, { 599, 4, 1.0f } };
    for (const Card& c : cards) {
        uint32_t alpha = 0;
        float scale = 0;
        VRKTCardLook(c.t, &alpha, &scale);
        EXPECT_EQ(alpha, c.alpha) << c.t;
        EXPECT_FLOAT_EQ(scale, c.scale) << c.t;
    }
}

TEST(VRKTShaders, KindsAndLookupByExactName)
{
    struct Case { const char* name; int kind; };
    const Case cases[] = {
        { "MODEL", VRKTShaderModel }, { "MODEL_MAP", VRKTShaderModelMap }, { "BG", VRKTShaderBG },
        { "BG_MAP", VRKTShaderBGMap }, { "BOSS", VRKTShaderBoss },
        { "model", 0 }, { "BOSS ", 0 }, { "BG_", 0 }, { "", 0 }, { "OTHER", 0 }, { nullptr, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CVRKT::GetShaderKind(c.name), c.kind) << (c.name ? c.name : "(null)");
    }

    CShaderListApp app;
    EXPECT_EQ(app.FindShader("MODEL"), nullptr);  // no list yet
    CMirqList* list = app.UseShaderList();
    CMirqShaderBase model(nullptr);
    CMirqShaderBase boss(nullptr);
    CMirqShaderBase other(nullptr);
    list->Add("MODEL", &model);
    list->Add("BOSS", &boss);
    list->Add("OTHER", &other);
    EXPECT_EQ(app.FindShader("MODEL"), &model);
    EXPECT_EQ(app.FindShader("BOSS"), &boss);
    EXPECT_EQ(app.FindShader("BG"), nullptr);     // one of the five, not registered
    EXPECT_EQ(app.FindShader("OTHER"), nullptr);  // registered, but not one of the five
    EXPECT_EQ(app.FindShader("model"), nullptr);
    EXPECT_EQ(app.FindShader(nullptr), nullptr);
    app.Release();
}

// The light track: parsing the keys and the key at a frame.
#include "VRKTLightTrack.h"
#include "support/TestSupport.h"

#include <cmath>
#include <string>

namespace {

// Writes the text to light.txt in a fresh folder and returns the path.
std::string Track(const std::string& text)
{
    std::string path = zvtest::FreshDir() + "/light.txt";
    zvtest::WriteFile(path, text, false);
    return path;
}

// Checks a direction's three components, each within 1e-4.
void ExpectDirection(const float* d, float x, float y, float z)
{
    EXPECT_NEAR(d[0], x, 1e-4f);
    EXPECT_NEAR(d[1], y, 1e-4f);
    EXPECT_NEAR(d[2], z, 1e-4f);
}

} // namespace

// Each line holds a frame, then direction A, colour A's rgb, direction B and colour B's rgb.
// Directions are blended linearly and then normalised: at frame 25, (0.75, 0.25, 0) divided by
// √0.625 gives (0.9487, 0.3162). Colours are blended linearly without normalising, so at frame 50
// the red is 0.5.
TEST(VRKTLightTrack, InterpolationTable)
{
    CVRKTLightTrack t;
    ASSERT_EQ(t.Load(Track("0,1,0,0,1,0,0,0,0,2,0.2,0.4,0.6\n"
                           "100,0,1,0,0,1,0,0,2,0,0.4,0.6,0.8\n").c_str()),
              0);
    ASSERT_EQ(t.GetKeyCount(), 2);
    struct Case { int frame; float ax, ay, colorR; };
    const Case cases[] = {
        { 50, 0.70710678f, 0.70710678f, 0.5f },
        { 25, 0.94868330f, 0.31622777f, 0.75f },
        { 1, 0.99994950f, 0.01010049f, 0.99f },
    };
    for (const Case& c : cases) {
        VRKTLightKey k = {};
        ASSERT_TRUE(t.Interpolate(c.frame, &k));
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(k.frame, c.frame);
        ExpectDirection(k.directionA, c.ax, c.ay, 0.0f);
        EXPECT_NEAR(k.colorA[0], c.colorR, 1e-5f);
        EXPECT_NEAR(k.colorA[1], 1.0f - c.colorR, 1e-5f);
        EXPECT_EQ(k.colorA[3], 1.0f);  // the alpha is not in the file
    }
    VRKTLightKey mid = {};
    t.Interpolate(50, &mid);
    ExpectDirection(mid.directionB, 0.0f, 0.70710678f, 0.70710678f);  // (0,0,2) and (0,2,0), normalised
    EXPECT_NEAR(mid.colorB[2], 0.7f, 1e-5f);
    // Without an output key, Interpolate reports failure even though the track has keys.
    EXPECT_FALSE(t.Interpolate(50, nullptr));
}

// The keys are 4e9 frames apart, beyond an int's range. Frame 0 is still halfway, so the direction
// is (1,1,0) normalised.
TEST(VRKTLightTrack, KeysFartherApartThanTheIntRangeStillBlend)
{
    CVRKTLightTrack t;
    ASSERT_EQ(t.Load(Track("-2000000000,1,0,0,1,1,1,0,0,1,1,1,1\n"
                           "2000000000,0,1,0,1,1,1,0,0,1,1,1,1\n").c_str()),
              0);
    VRKTLightKey k = {};
    ASSERT_TRUE(t.Interpolate(0, &k));
    ExpectDirection(k.directionA, 0.70710678f, 0.70710678f, 0.0f);
}

// On a key's own frame, the stored direction comes back unnormalised: lengths 4, 6 and 3. Between
// keys, the result is normalised.
TEST(VRKTLightTrack, OnAKeysFrameTheKeyIsCopiedAsStored)
{
    CVRKTLightTrack t;
    ASSERT_EQ(t.Load(Track("0,3,0,0,1,1,1,0,0,5,1,1,1\n100,0,4,0,1,1,1,0,6,0,1,1,1\n").c_str()), 0);
    VRKTLightKey k = {};
    t.Interpolate(100, &k);
    EXPECT_EQ(k.directionA[1], 4.0f);
    EXPECT_EQ(k.directionB[1], 6.0f);
    t.Interpolate(0, &k);
    EXPECT_EQ(k.directionA[0], 3.0f);
}

// A single key is given for every frame, before, on or after it, and it keeps its own frame 40.
TEST(VRKTLightTrack, OneKeyServesEveryFrame)
{
    CVRKTLightTrack t;
    ASSERT_EQ(t.Load(Track("40,2,0,0,0.5,0.5,0.5,0,2,0,1,1,1\n").c_str()), 0);
    for (int frame : { -100, 0, 40, 41, 100000 }) {
        VRKTLightKey k = {};
        t.Interpolate(frame, &k);
        EXPECT_EQ(k.frame, 40) << frame;
        EXPECT_EQ(k.directionA[0], 2.0f) << frame;
    }
}

// With three keys, a frame after the last or before the first gets the key at 100, copied whole,
// not a blend or the nearest key.
TEST(VRKTLightTrack, OutsideTheKeysTheNextToLastKeyIsGiven)
{
    CVRKTLightTrack t;
    ASSERT_EQ(t.Load(Track("0,1,0,0,1,1,1,1,0,0,1,1,1\n"
                           "100,0,1,0,1,1,1,0,1,0,1,1,1\n"
                           "200,0,0,1,1,1,1,0,0,1,1,1,1\n").c_str()),
              0);
    for (int frame : { 250, -5 }) {
        VRKTLightKey k = {};
        t.Interpolate(frame, &k);
        EXPECT_EQ(k.frame, 100) << frame;
        ExpectDirection(k.directionA, 0.0f, 1.0f, 0.0f);
    }
}

// (1,0,0) and (−1,0,0) blend to a zero vector at frame 50. The test expects zero, not NaN, so a
// zero length is left unnormalised.
TEST(VRKTLightTrack, OppositeDirectionsBlendWithoutNaN)
{
    CVRKTLightTrack t;
    ASSERT_EQ(t.Load(Track("0,1,0,0,1,1,1,0,1,0,1,1,1\n100,-1,0,0,1,1,1,0,-1,0,1,1,1\n").c_str()), 0);
    VRKTLightKey k = {};
    t.Interpolate(50, &k);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(std::isnan(k.directionA[i])) << i;
        EXPECT_FALSE(std::isnan(k.directionB[i])) << i;
    }
    ExpectDirection(k.directionA, 0.0f, 0.0f, 0.0f);
}

// A line of twelve values takes no key, but the next line is still read. A missing file returns −1
// and keeps the loaded key. An empty file returns −2, and Interpolate still returns true.
TEST(VRKTLightTrack, BadLinesTakeNoKeyAndMissingFilesKeepTheTrack)
{
    CVRKTLightTrack t;
    std::string path = Track("0,1,0,0,1,1,1,0,1,0,1,1\n"  // twelve values
                             "50,1,0,0,1,1,1,0,1,0,1,1,1\n");
    ASSERT_EQ(t.Load(path.c_str()), 0);
    EXPECT_EQ(t.GetKeyCount(), 1);
    EXPECT_EQ(t.Load((path + ".none").c_str()), -1);
    EXPECT_EQ(t.GetKeyCount(), 1);
    zvtest::WriteFile(path, "", false);
    EXPECT_EQ(t.Load(path.c_str()), -2);
    VRKTLightKey k = {};
    k.frame = 77;
    EXPECT_TRUE(t.Interpolate(5, &k));
    EXPECT_EQ(k.frame, 77);  // no key: the output stays as it was
}

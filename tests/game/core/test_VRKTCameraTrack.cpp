// The background camera's track: a field, a key of ten numbers, and the keys of a file.
#include "VRKTCameraTrack.h"
#include "support/TestSupport.h"

#include <cfloat>
#include <cmath>
#include <string>

TEST(CameraTrack, ReadFloatFieldStopsAtCommaNewlineOrEnd)
{
    struct Case {
        const char* text;
        bool read;
        float value;
        size_t end;  // where the field ends
    } cases[] = {
        { "12.5,3", true, 12.5f, 4 },
        { ",5", true, 0.0f, 0 },     // an empty number reads as 0
        { "-7\n", true, -7.0f, 2 },
        { "3e2", true, 300.0f, 3 },  // the end of the text
        { "x9,1", true, 0.0f, 2 },   // what atof gives
        { "1e39,0", true, FLT_MAX, 4 },  // beyond the float range: the largest float
        { "-1e39", true, -FLT_MAX, 5 },
        { "1e999,", true, FLT_MAX, 5 },  // past even a double
        { "nan,1", true, 0.0f, 3 },      // no number: neither NaN, infinity nor hex reads
        { "-NaN", true, 0.0f, 4 },
        { "inf", true, 0.0f, 3 },
        { "-infinity\n", true, 0.0f, 9 },
        { "0x1p3,2", true, 0.0f, 5 },
        { "", false, 0.0f, 0 },
        { "\n4", false, 0.0f, 0 },
    };
    for (const Case& c : cases) {
        float value = -1.0f;
        const char* end = VRKTReadCameraField(&value, c.text);
        if (!c.read) {
            EXPECT_EQ(end, nullptr) << c.text;
            EXPECT_EQ(value, -1.0f) << c.text;
            continue;
        }
        EXPECT_EQ(end, c.text + c.end) << c.text;
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
    }
    float value = 0.0f;
    EXPECT_EQ(VRKTReadCameraField(nullptr, "1"), nullptr);
    EXPECT_EQ(VRKTReadCameraField(&value, nullptr), nullptr);
}

TEST(CameraTrack, EveryValueOfAKeyIsFinite)
{
    // The sums and quotients of large numbers overflow a float; a zero scale gives 0 / 0.
    struct Case {
        const char* line;
        float scale[3];
        VRKTCameraKey expected;
    } cases[] = {
        { "nan,3e38,-3e38,0,inf,0,-nan,3e38,-3e38,0x1p3\n", { 1, 1, 1 },
          { 0, { 3e38f, -3e38f, 0 }, { FLT_MAX, -FLT_MAX, 0 }, { 0, 0, 0 } } },
        { "45,0,2e38,1,0,1,0,1,2e38,1", { 0, 1e-38f, 1 },
          { 45, { 0, FLT_MAX, 1 }, { FLT_MAX, FLT_MAX, 2 }, { 0, 1, 0 } } },
    };
    for (const Case& c : cases) {
        VRKTCameraKey key;
        ASSERT_TRUE(VRKTReadCameraKey(c.line, c.scale, &key)) << c.line;
        const float* got = &key.fov;
        const float* expected = &c.expected.fov;
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(std::isfinite(got[i])) << c.line << " [" << i << "]";
            EXPECT_EQ(got[i], expected[i]) << c.line << " [" << i << "]";
        }
    }
}

TEST(CameraTrack, AFieldAsLongAsALineIsCopiedWholeAndALongerOneWithinItsBuffer)
{
    // A piece of 1022 characters, as long as a line is read, whose first number fills most
    // of it.
    std::string line = std::string(1022 - 22, '0') + "45,0,0,0,0,1,0,0,0,100";
    ASSERT_EQ(line.size(), 1022u);
    float value = 0.0f;
    EXPECT_EQ(VRKTReadCameraField(&value, line.c_str()), line.c_str() + 1002);
    EXPECT_FLOAT_EQ(value, 45.0f);
    // Longer than any line of the file: the field still ends where its comma is, and only
    // the part that fits is converted.
    std::string longer = std::string(5000, '1') + ",2";
    EXPECT_EQ(VRKTReadCameraField(&value, longer.c_str()), longer.c_str() + 5000);
    EXPECT_GT(value, 1e30f);
}

TEST(CameraTrack, AFileGivesAKeyForEveryLineThatReadsAndAMissingOneNothing)
{
    std::string path = zvtest::FreshDir() + "/camera.txt";
    // A blank line, a short one and a last line without its newline.
    zvtest::WriteFile(path, "30,2,4,6,0,1,0,10,20,30\n\n31,1,1,1,0,0,1,1,1,1\n32,7,8\n33,9,9,9,1,0,0,0,0,3", false);
    const float scale[3] = { 2.0f, 1.0f, 1.0f };
    VRKTCameraKey* keys = nullptr;
    int32_t count = -1;
    ASSERT_TRUE(VRKTReadCameraTrack(path.c_str(), scale, &keys, &count));
    ASSERT_EQ(count, 3);
    EXPECT_FLOAT_EQ(keys[0].fov, 30.0f);
    EXPECT_FLOAT_EQ(keys[0].eye[0], 1.0f) << "divided by the scale";
    EXPECT_FLOAT_EQ(keys[0].lookAt[0], 6.0f);
    EXPECT_FLOAT_EQ(keys[1].fov, 31.0f);
    EXPECT_FLOAT_EQ(keys[2].fov, 33.0f);
    EXPECT_FLOAT_EQ(keys[2].lookAt[2], 12.0f);
    delete[] keys;

    keys = nullptr;
    count = -1;
    EXPECT_FALSE(VRKTReadCameraTrack((path + ".missing").c_str(), scale, &keys, &count));
    EXPECT_EQ(keys, nullptr);
    EXPECT_EQ(count, -1) << "nothing is made";
    EXPECT_FALSE(VRKTReadCameraTrack(nullptr, scale, &keys, &count));

    zvtest::WriteFile(path, "", false);
    ASSERT_TRUE(VRKTReadCameraTrack(path.c_str(), scale, &keys, &count));
    EXPECT_EQ(keys, nullptr) << "an empty file";
    EXPECT_EQ(count, 0);
}

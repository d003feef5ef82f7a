/*
 * Checks CMirqFieldParser's readers of one comma-separated field, and the free functions
 * MirqFloatInRange and MirqDecimalValue, against tables of input text, expected value and expected
 * count of characters consumed. Each Read call takes a C string and an out pointer and returns how
 * many characters it consumed. The cases show that leading blanks are never skipped and that a
 * lone sign is consumed. They also show that the scalar readers write their out value even when
 * they read nothing. All tests share one parser object, and each case starts its output at a
 * sentinel such as 99, so an output that was never written shows up.
 */
#include "MirqFieldParser.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// One row per input: the text, the value expected in the out parameter and the count the reader
// must return; ReadHex and ReadFlag reuse the same shape.
struct IntCase { const char* text; int value; int count; };
struct FloatCase { const char* text; float value; int count; };

// One instance serves every test in this file.
CMirqFieldParser parser;

} // namespace

TEST(MirqFieldParser, ReadInt)
{
    // "+5" gives 0 after 0 characters because ReadInt takes no '+'. "-," consumes the lone sign
    // and yields 0. "3.9" stops at the point, giving 3 after 1 character. " 7" reads nothing
    // because blanks are not skipped.
    const IntCase cases[] = {
        { "-12,", -12, 3 }, { "+5", 0, 0 }, { "-,", 0, 1 }, { "42\n", 42, 2 },
        { " 7", 0, 0 },     { "", 0, 0 },   { "3.9", 3, 1 }, { "007x", 7, 3 },
    };
    for (const IntCase& c : cases) {
        // Starting at 99 proves that the 0 expected for unread text was written, not left over.
        int v = 99;
        EXPECT_EQ(parser.ReadInt(c.text, &v), c.count) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// Beyond the int range the value saturates, as the game's C runtime gives it; atoi is
// undefined there and a 64-bit C library would wrap.
TEST(MirqFieldParser, ReadIntSaturatesOutOfRange)
{
    // The count covers every digit even after the value has saturated. "3221474836470c0ff"
    // consumes its 13 digits up to 'c' and yields INT32_MAX. The last case consumes 24 characters:
    // the sign and 23 digits.
    const IntCase cases[] = {
        { "2147483647", INT32_MAX, 10 },     { "2147483648", INT32_MAX, 10 },
        { "-2147483648", INT32_MIN, 11 },    { "-2147483649", INT32_MIN, 11 },
        { "3221474836470c0ff", INT32_MAX, 13 }, { "4294967296", INT32_MAX, 10 },
        { "-99999999999999999999999", INT32_MIN, 24 },
    };
    for (const IntCase& c : cases) {
        int v = 99;
        EXPECT_EQ(parser.ReadInt(c.text, &v), c.count) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(MirqFieldParser, ReadFloat)
{
    // Unlike ReadInt, ReadFloat takes '+' and a leading point but no exponent. "1.5e3" stops
    // before 'e', giving 1.5 after 3 characters, and "1.2.3" stops at the second point.
    const FloatCase cases[] = {
        { "+5", 5.0f, 2 },    { ".5", 0.5f, 2 },  { "1.5e3", 1.5f, 3 }, { " 2", 0.0f, 0 },
        { "-0.25,", -0.25f, 5 }, { "10", 10.0f, 2 }, { "-", 0.0f, 1 },   { "1.2.3", 1.2f, 3 },
    };
    for (const FloatCase& c : cases) {
        float v = 99.0f;
        EXPECT_EQ(parser.ReadFloat(c.text, &v), c.count) << c.text;
        EXPECT_FLOAT_EQ(v, c.value) << c.text;
    }
}

TEST(MirqFieldParser, LongNumeralsStayInTheWorkingCopy)
{
    // All 300 digits are consumed although the value saturates. Then "2." plus 400 fives consumes
    // 402 characters and still lands within 1e-3 of 2.5555.
    std::string digits(300, '1');
    int i = 0;
    EXPECT_EQ(parser.ReadInt(digits.c_str(), &i), 300);
    EXPECT_EQ(i, INT32_MAX);
    float f = 0.0f;
    std::string number = "2." + std::string(400, '5');
    EXPECT_EQ(parser.ReadFloat(number.c_str(), &f), 402);
    EXPECT_NEAR(f, 2.5555f, 1e-3);
}

TEST(MirqFieldParser, FloatsBeyondTheRangeAreClamped)
{
    // big is a 1 and 39 zeros, 1e39 in 40 characters, past FLT_MAX (about 3.4e38). negative adds a
    // sign and ".5", making 43 characters.
    const std::string big = "1" + std::string(39, '0');
    const std::string negative = "-" + big + ".5";
    const std::string longest(127, '9');
    const FloatCase cases[] = {
        { big.c_str(), FLT_MAX, 40 },
        { negative.c_str(), -FLT_MAX, 43 },
        { longest.c_str(), FLT_MAX, 127 },
        { "340282346638528859811704183484516925440", FLT_MAX, 39 },  // the largest float
        { "340282357000000000000000000000000000000", FLT_MAX, 39 },  // just past it
    };
    for (const FloatCase& c : cases) {
        float v = 0.0f;
        EXPECT_EQ(parser.ReadFloat(c.text, &v), c.count) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// Every float a table reads is finite: past the range the largest float of its sign, and
// NaN, which has neither size nor sign, 0.
TEST(MirqFieldParser, FloatInRangeIsAlwaysFinite)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // In-range values pass through unchanged. Large finite doubles and both infinities clamp to
    // FLT_MAX of their sign, and a NaN of either sign becomes 0.
    const struct {
        double value;
        float expected;
    } cases[] = {
        { 1.5, 1.5f }, { -2.0, -2.0f }, { 1e300, FLT_MAX }, { -1e300, -FLT_MAX },
        { inf, FLT_MAX }, { -inf, -FLT_MAX }, { nan, 0.0f }, { -nan, 0.0f },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MirqFloatInRange(c.value), c.expected) << c.value;
    }
}

// The decimal numbers atof reads, with none of the forms that C runtimes differ on.
TEST(MirqFieldParser, DecimalValue)
{
    // Unlike ReadFloat, MirqDecimalValue skips leading blanks and reads an exponent, so "3e2"
    // gives 300. An exponent with no digits, as in "1e" or "1e+,", is left unread. "1e39" is not
    // clamped: it lies past float range but within double range.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        { "12.5,3", 12.5 }, { "  -7\n", -7.0 }, { "3e2", 300.0 }, { "+.5E-1x", 0.05 }, { "1e", 1.0 },
        { "1e+,", 1.0 },    { "5.", 5.0 },       { ".", 0.0 },     { "-", 0.0 },        { "", 0.0 },
        { "x9", 0.0 },      { "nan", 0.0 },      { "-nan", 0.0 },  { "NAN(1)", 0.0 },   { "inf", 0.0 },
        { "-Infinity", 0.0 }, { "0x1p3", 0.0 },  { "0x10", 0.0 },  { "1e39", 1e39 },
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(MirqDecimalValue(c.text), c.value) << c.text;
    }
    // "1e999" overflows to HUGE_VAL, which MirqFloatInRange then turns into FLT_MAX.
    EXPECT_EQ(MirqDecimalValue("1e999"), HUGE_VAL);
    EXPECT_EQ(MirqFloatInRange(MirqDecimalValue("1e999")), FLT_MAX);
    EXPECT_EQ(MirqDecimalValue(nullptr), 0.0);
}

TEST(MirqFieldParser, Vectors)
{
    // v[3] stays at 9, so ReadVector3 writes only three floats. The 5 returned is the length of
    // "1,2,3", with the newline not counted.
    float v[4] = { 9, 9, 9, 9 };
    EXPECT_EQ(parser.ReadVector3("1,2,3\n", v), 5);
    EXPECT_FLOAT_EQ(v[0], 1);
    EXPECT_FLOAT_EQ(v[1], 2);
    EXPECT_FLOAT_EQ(v[2], 3);
    EXPECT_FLOAT_EQ(v[3], 9);
    EXPECT_EQ(parser.ReadVector3("4;5;6", v), 5);  // separators are skipped unread
    EXPECT_FLOAT_EQ(v[2], 6);

    float w[4] = { 0, 0, 0, 0 };
    // Two numbers fill w[0] and w[1], yet the call returns 0 because the third is missing. An
    // empty middle field in "1,,3" fails the same way.
    EXPECT_EQ(parser.ReadVector3("1,2", w), 0);  // ends at the text's end, not past it
    EXPECT_FLOAT_EQ(w[0], 1);
    EXPECT_FLOAT_EQ(w[1], 2);
    EXPECT_FLOAT_EQ(w[2], 0);
    EXPECT_EQ(parser.ReadVector3("1,,3", w), 0);

    float x[4] = { 0, 0, 0, 0 };
    // With three numbers read, ReadVector4 sets the fourth component to 1.0 and returns the
    // three-number count, 11.
    EXPECT_EQ(parser.ReadVector4("0.5,0.5,0.5", x), 11);
    EXPECT_FLOAT_EQ(x[3], 1.0f);
    float y[4] = { 0, 0, 0, 7 };
    EXPECT_EQ(parser.ReadVector4("1,2", y), 0);
    EXPECT_FLOAT_EQ(y[3], 7);  // w only when all three were read
}

TEST(MirqFieldParser, ReadHex)
{
    // "0x10" stops at 'x' after reading the single 0. "123456789" pushes its first digit out of 32
    // bits, leaving 0x23456789. "FFFFFFFF" sets all 32 bits, which reads back as -1.
    const IntCase cases[] = {
        { "ff,", 255, 2 }, { "0x10", 0, 1 }, { "123456789", 0x23456789, 9 },
        { "FFFFFFFF", -1, 8 }, { "aB", 0xAB, 2 }, { "g", 0, 0 },
    };
    for (const IntCase& c : cases) {
        int v = 99;
        EXPECT_EQ(parser.ReadHex(c.text, &v), c.count) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(MirqFieldParser, ReadFlag)
{
    // ReadFlag consumes the field up to ',' or the line end. These cases give 1 for "T", "xT" and
    // "TRUE", but 0 for "t", "true" and "1". ",T" is an empty field, so it reads 0 characters and
    // yields 0.
    const IntCase cases[] = {
        { "T", 1, 1 }, { "xT\n", 1, 2 }, { "t", 0, 1 }, { "true", 0, 4 },
        { "1", 0, 1 }, { "", 0, 0 },     { ",T", 0, 0 }, { "TRUE,x", 1, 4 },
    };
    for (const IntCase& c : cases) {
        int v = 99;
        EXPECT_EQ(parser.ReadFlag(c.text, &v), c.count) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(MirqFieldParser, ReadStringIsBounded)
{
    char out[16];
    EXPECT_EQ(parser.ReadString("spark.png,1,2", out, sizeof(out)), 9);
    EXPECT_STREQ(out, "spark.png");
    EXPECT_EQ(parser.ReadString("\n", out, sizeof(out)), 0);
    EXPECT_STREQ(out, "");
    char small[4] = { 'x', 'x', 'x', 'x' };
    // Only "abc" and its terminator fit in the 4 bytes, yet the return is 8, the whole field's
    // length, so the count still reaches the comma.
    EXPECT_EQ(parser.ReadString("abcdefgh,z", small, sizeof(small)), 8);  // whole field's length
    EXPECT_STREQ(small, "abc");
}

TEST(MirqFieldParser, NullPointersReadNothing)
{
    // These sentinels must survive every null text or null output: each call returns 0 and writes
    // nothing.
    int i = 5;
    float f[4] = { 5, 5, 5, 5 };
    char s[4] = "ab";
    EXPECT_EQ(parser.ReadInt(nullptr, &i), 0);
    EXPECT_EQ(parser.ReadInt("1", nullptr), 0);
    EXPECT_EQ(parser.ReadFloat(nullptr, f), 0);
    EXPECT_EQ(parser.ReadVector3(nullptr, f), 0);
    EXPECT_EQ(parser.ReadVector4("1,2,3", nullptr), 0);
    EXPECT_EQ(parser.ReadHex(nullptr, &i), 0);
    EXPECT_EQ(parser.ReadFlag(nullptr, &i), 0);
    EXPECT_EQ(parser.ReadString(nullptr, s, sizeof(s)), 0);
    EXPECT_EQ(parser.ReadString("x", nullptr, 4), 0);
    EXPECT_EQ(i, 5);
    EXPECT_FLOAT_EQ(f[0], 5);
    EXPECT_STREQ(s, "ab");
}

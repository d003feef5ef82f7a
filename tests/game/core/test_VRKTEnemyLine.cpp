// The enemy list's lines, read apart from the pool that loads what they name.
#include "VRKTEnemyLine.h"

#include <gtest/gtest.h>

#include <string>

TEST(EnemyList, LinesGiveCountModelShaderAndTexture)
{
    struct Case {
        const char* line;
        int count;
        const char* model;
        const char* shader;
        const char* texture;
        bool whole;  // every field read: the pool logs the others as skipped
    };
    const Case cases[] = {
        { "2,a.x,MODEL,a.png\n", 2, "a.x", "MODEL", "a.png", true },
        { "3,b.x,BOSS,b.png", 3, "b.x", "BOSS", "", false },       // no newline: no texture
        { "2,,MODEL,c.png\n", 2, "", "", "", false },              // an empty field ends the line
        { "2,a.x,,c.png\n", 2, "a.x", "", "", false },
        { "7\n", 7, "", "", "", false },                           // digits only
        { "12", 12, "", "", "", false },
        { ",a.x,MODEL,a.png\n", 0, "a.x", "MODEL", "a.png", true },
        { "x,a.x,MODEL,a.png\n", 0, "", "", "", false },           // 'x' is the separator
        { "4;a.x,BG_MAP,a.png\n", 4, "a.x", "BG_MAP", "a.png", true },
        { "-3,a.x,MODEL,a.png\n", 0, "3", "a.x", "MODEL,a.png", true },  // no sign: "-" separates
        { "0012,a.x,MODEL,a.png\n", 12, "a.x", "MODEL", "a.png", true },
        { "99999999999999999999,a.x,MODEL,a.png\n", VRKT_ENEMY_PLACES, "a.x", "MODEL", "a.png", true },
        { "", 0, "", "", "", false },
    };
    for (const Case& c : cases) {
        VRKTEnemyLine line;
        EXPECT_EQ(VRKTParseEnemyLine(c.line, &line), c.whole) << c.line;
        EXPECT_EQ(line.count, c.count) << c.line;
        EXPECT_STREQ(line.model, c.model) << c.line;
        EXPECT_STREQ(line.shader, c.shader) << c.line;
        EXPECT_STREQ(line.texture, c.texture) << c.line;
    }
}

TEST(EnemyList, TextFieldsAreCutTo255Characters)
{
    std::string model(300, 'm');
    std::string texture(400, 't');
    VRKTEnemyLine line;
    VRKTParseEnemyLine(("1," + model + ",MODEL," + texture + "\n").c_str(), &line);
    EXPECT_EQ(std::string(line.model), model.substr(0, 255));
    EXPECT_STREQ(line.shader, "MODEL");
    EXPECT_EQ(std::string(line.texture), texture.substr(0, 255));
}

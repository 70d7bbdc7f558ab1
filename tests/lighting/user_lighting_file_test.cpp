#include "model/lighting/user_lighting_file.h"

#include <gtest/gtest.h>

namespace qv71t::model {
namespace {

TEST(UserLightingFile, KeyEntryText) {
    struct Case {
        const char* text;
        std::optional<KeyEntry> entry;
    };
    const Case cases[] = {
        {"255,0,0,1", KeyEntry{{255, 0, 0}, true}},
        {"1,2,3,0", KeyEntry{{1, 2, 3}, false}},
        {" 10 , 20 ,30, 5", KeyEntry{{10, 20, 30}, true}}, // any non-zero flag is 1
        {"256,-1,+7,0", KeyEntry{{255, 0, 7}, false}},     // clamped
        {"1,2,3", std::nullopt},
        {"1,2,3,4,5", std::nullopt},
        {"a,2,3,4", std::nullopt},
        {"1,,3,4", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999,0,0,0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseKeyEntry(c.text), c.entry) << c.text;
    EXPECT_EQ(formatKeyEntry({{12, 0, 255}, true}), "12,0,255,1");
    EXPECT_EQ(formatKeyEntry({{0, 0, 0}, false}), "0,0,0,0");
}

TEST(UserLightingFile, ColourText) {
    EXPECT_EQ(parseRgb("0,128,255"), (Rgb{0, 128, 255}));
    EXPECT_EQ(parseRgb("1,2"), std::nullopt);
    EXPECT_EQ(formatRgb({1, 2, 3}), "1,2,3");
    EXPECT_EQ(userLightingFilePath("/x/User", 2), "/x/User2.userd");
    EXPECT_EQ(schemeSectionName(7), "Mode7");
}

} // namespace
} // namespace qv71t::model

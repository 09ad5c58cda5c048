// The run's character override: only a character template under Men/ is accepted, a refusal lists the
// available ones, and without an override the stored character plays.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/Men/ManChoice.h"

TEST(ManChoice, OnlyCharacterTemplatesAreAvailable) {
    const std::vector<std::string> names = ManChoice::AvailableNames();
    for (const char* name : {"ManDefault", "ManDefaultCtrl2", "ManDefaultCtrl5", "ManDefaultCtrl7"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    std::string error;
    EXPECT_TRUE(ManChoice::IsAvailable("ManDefaultCtrl5", error));
    for (const char* bad : {"Nobody", "Materials", "Materials/Skin", "../Men/ManDefault", ""}) {
        error.clear();
        EXPECT_FALSE(ManChoice::IsAvailable(bad, error)) << bad;
        EXPECT_NE(error.find("ManDefaultCtrl2"), std::string::npos) << "the refusal names the characters: " << error;
    }
}

TEST(ManChoice, OverrideReplacesTheStoredCharacterUntilCleared) {
    EXPECT_EQ(ManChoice::ForPlayer("ManDefault"), "ManDefault");
    ManChoice::SetOverride("ManDefaultCtrl7");
    EXPECT_EQ(ManChoice::ForPlayer("ManDefault"), "ManDefaultCtrl7");
    ManChoice::SetOverride("");
    EXPECT_EQ(ManChoice::ForPlayer("ManDefault"), "ManDefault");
}

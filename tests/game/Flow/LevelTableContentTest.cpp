// The level tables the game ships: both values of the level-table test must load, name every key they set
// correctly, and describe an economy in which the shop can actually be reached.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "engine/core/JsonRecord.h"
#include "engine/core/Resources.h"
#include "framework/math/MathUtility.h"
#include "game/Flow/LevelTable.h"
#include "tests/support/LogCapture.h"

namespace {

// Two significant digits, as the money counter shows amounts.
bool IsRoundAmount(double price) { return std::abs(Pelmo::MathUtility::RoundForMoney(price) - price) <= 1e-9 * price; }

class ShippedLevelTable : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        oldRoots_ = engine::Resources::Roots();
        // The source tree's content folder, two levels above this file.
        engine::Resources::SetRoots({(std::filesystem::path(__FILE__).parent_path() / "../../../content").string()});
        table = LevelTable::Load(GetParam());
        ASSERT_NE(table, nullptr) << GetParam();
    }
    void TearDown() override { engine::Resources::SetRoots(oldRoots_); }

    std::unique_ptr<LevelTable> table;

private:
    std::vector<std::string> oldRoots_;
};

TEST_P(ShippedLevelTable, EveryKeyIsOneTheGameReads) {
    // A misspelt key would silently keep its default.
    engine::JsonValue text = engine::Resources::LoadJson(std::string("LevelTables/") + GetParam());
    std::set<std::string> known;
    engine::JsonValue keys = engine::ToJson(*table);
    for (const auto& [key, value] : keys.asObject()) known.insert(key);
    for (const auto& [key, value] : text.asObject()) EXPECT_TRUE(known.count(key)) << key;
    for (const auto& man : text.find("men")->asArray())
        for (const auto& [key, value] : man.asObject())
            EXPECT_TRUE(key == "name" || key == "price" || key == "coloringPrice") << key;
}

TEST_P(ShippedLevelTable, LevelsAndScreens) {
    EXPECT_GE(table->Count(), 12);
    std::set<std::string> names(table->LevelNames().begin(), table->LevelNames().end());
    EXPECT_EQ(names.size(), table->LevelNames().size()) << "a level listed twice";
    EXPECT_EQ(table->LevelPath(0), "Levels/Level01");
    EXPECT_EQ(table->LevelPath(-1), "Levels/Hazard12");
    EXPECT_GE(table->PhysicsFps(), 60);
    EXPECT_LE(table->PhysicsFps(), 480);
    EXPECT_FALSE(table->SettingsSceneName().empty());
    EXPECT_FALSE(table->OfferSceneName().empty());
    EXPECT_GE(table->SettingsVersion(), 20) << "the badge announces what is new";
}

TEST_P(ShippedLevelTable, ShopCanBeReached) {
    const auto& men = table->Men();
    ASSERT_GE(men.size(), 5u);
    EXPECT_EQ(men[0].Price(), 0.0) << "the starter character is free";
    std::set<std::string> names;
    for (size_t i = 0; i < men.size(); ++i) {
        EXPECT_TRUE(names.insert(men[i].Name()).second) << men[i].Name();
        EXPECT_LT(men[i].ColoringPrice(), LevelTable::NotForSale) << men[i].Name();
        // Shown prices are what the rounding makes of them, and the row gets dearer along the shop.
        if (men[i].Price() > 0) { EXPECT_TRUE(IsRoundAmount(men[i].Price())) << men[i].Name(); }
        if (i > 0) { EXPECT_GT(men[i].Price(), men[i - 1].Price()) << men[i].Name(); }
    }

    // Clearing levels one after another: the second character within the first five levels, the dearest
    // one within 100; one rewarded advertisement at the start never buys the whole shop.
    double money = 0;
    int levelForSecond = -1, levelForLast = -1;
    for (int level = 0; level < 100; ++level) {
        money += Pelmo::MathUtility::RoundForMoney(table->CalcEarnValue(level));
        if (levelForSecond < 0 && money >= men[1].Price()) levelForSecond = level;
        if (levelForLast < 0 && money >= men.back().Price()) levelForLast = level;
    }
    EXPECT_GE(levelForSecond, 0);
    EXPECT_LE(levelForSecond, 4);
    EXPECT_GE(levelForLast, 20);
    EXPECT_LT(table->CalcRewardedValue(0), men.back().Price());
    EXPECT_GT(table->CalcRewardedValue(0), table->CalcEarnValue(0)) << "an advertisement is worth more than a level";
    EXPECT_GT(table->InterstitialValue(), 0.0);
    for (SaveData::Item item : SaveData::EnumerateItems()) {
        double price = table->GetItemPrice(item);
        EXPECT_TRUE(price == 0 || IsRoundAmount(price)) << SaveData::ItemName(item);
    }
}

INSTANTIATE_TEST_SUITE_P(LevelTables, ShippedLevelTable, ::testing::Values("42", "43"));

} // namespace

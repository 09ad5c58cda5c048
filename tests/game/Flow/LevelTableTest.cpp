/*
 * Checks how a level table reads its JSON, works out level indexes, paths, prices and earnings,
 * and loads level templates from resource files. The first tests build tables straight from JSON
 * text. The affordability tests pair one table with a save record holding 100 money and change
 * that record step by step to see what is still within reach. The file tests point the resource
 * roots at a scratch folder, so they write their files before calling Load and then compare both
 * the result and the captured log. Throughout, the largest double as a price means that the thing
 * can't be bought.
 */
#include "game/Flow/LevelTable.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "tests/game/Flow/TableFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

// Prices are compared with this number directly; the speed meter test below also ties it to
// LevelTable::NotForSale.
constexpr double kMax = std::numeric_limits<double>::max();

TEST(LevelTable, AbsentKeysKeepTheirDefaults) {
    LevelTable t = TableFromJson("{}");
    EXPECT_EQ(t.RootPath(), "");
    EXPECT_EQ(t.Count(), 0);
    EXPECT_TRUE(t.Men().empty());
    // An absent camera version reads as -1, while the absent retry, settings and offer versions
    // read as 0, so a table that says 0 for the camera differs from one that says nothing.
    EXPECT_EQ(t.CameraVersion(), -1);
    EXPECT_EQ(t.RetryVersion(), 0);
    EXPECT_EQ(t.SettingsSceneName(), "");
    EXPECT_EQ(t.SettingsVersion(), 0);
    EXPECT_EQ(t.OfferSceneName(), "");
    EXPECT_EQ(t.OfferVersion(), 0);
    EXPECT_EQ(t.SettingsPhysicsTimeScale(), 1.0f);
    EXPECT_EQ(t.BuyButtonName(), "BuyButton");
    EXPECT_EQ(t.UnveilMoneyThresholdMultiplier(), 0.0);
    EXPECT_EQ(t.EnemySpeedControlFactor(), 0.0f);
    EXPECT_EQ(t.PhysicsFps(), 240);
    EXPECT_EQ(t.BaseValue(), 100.0);
    EXPECT_EQ(t.InflationRatio(), 0.0);
    EXPECT_EQ(t.EarnInflationOrder(), 2);
    EXPECT_EQ(t.RewardedInflationOrder(), 3);
    EXPECT_EQ(t.InterstitialValue(), 0.0);
    EXPECT_EQ(t.RewardedValue(), 0.0);
    EXPECT_FALSE(t.MoneyVisible());
    // Items without a price default to not for sale rather than to free, so leaving out a key
    // can't give an item away.
    EXPECT_EQ(t.LevelSelectionPrice(), kMax);
    EXPECT_EQ(t.SpeedMeterPrice(), kMax);
    EXPECT_FALSE(t.ShowPriceWhenRewarded());

    // The two defaults of a character point in opposite directions: without a price he is free,
    // but without a colouring price his colouring can't be bought.
    LevelTable withMan = TableFromJson(R"({"men": [{"name": "A"}]})");
    ASSERT_EQ(withMan.Men().size(), 1u);
    EXPECT_EQ(withMan.Men()[0].Price(), 0.0);
    EXPECT_EQ(withMan.Men()[0].ColoringPrice(), kMax);
}

TEST(LevelTable, NotForSalePriceSurvivesTheText) {
    // The 17 digits read back as exactly the largest double. The comparisons below are exact, so a
    // reader that rounded the number or turned it into infinity would fail here.
    LevelTable t = TableFromJson(R"({"speedMeterPrice": 1.7976931348623157e308, "levelSelectionPrice": 0})");
    EXPECT_EQ(t.SpeedMeterPrice(), LevelTable::NotForSale);
    EXPECT_EQ(t.LevelSelectionPrice(), 0.0);
    EXPECT_EQ(t.GetItemPrice(SaveData::Item::SpeedMeter), kMax);
    EXPECT_EQ(t.GetItemPrice(SaveData::Item::LevelSelection), 0.0);
    // Cast from a bare number, item 7 gets the not-for-sale price and not 0, so it can't come out
    // as free.
    EXPECT_EQ(t.GetItemPrice(static_cast<SaveData::Item>(7)), kMax);
}

TEST(LevelTable, ShowPriceWhenRewardedNeedsVisibleMoney) {
    struct Case {
        // The getter combines both keys with a logical AND: the wish to show the price is ignored
        // while the money is hidden, so only the last row gives true.
        bool show, visible, expected;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        LevelTable t = TableFromJson(std::string("{\"showPriceWhenRewarded\": ") + (c.show ? "true" : "false") +
                                     ", \"moneyVisible\": " + (c.visible ? "true" : "false") + "}");
        EXPECT_EQ(t.ShowPriceWhenRewarded(), c.expected) << c.show << c.visible;
    }
}

TEST(LevelTable, IndexMapsOntoTheLevelList) {
    LevelTable five = TableFromJson(R"({"levelNames": ["L0", "L1", "L2", "L3", "L4"]})");
    struct Case {
        // Indexes wrap in both directions. With five levels 7 gives 7 - 5 = 2, and -6 gives -6 +
        // 10 = 4. The remainder operator of C++ alone would give -1 for -6, so the negative rows
        // guard the correction for it.
        int index, expected;
    } cases[] = {{0, 0}, {4, 4}, {5, 0}, {7, 2}, {-1, 4}, {-5, 0}, {-6, 4}, {12, 2}};
    for (const Case& c : cases) EXPECT_EQ(five.NormalizeLevelIndex(c.index), c.expected) << c.index;

    // Without levels there is nothing to wrap around, and a remainder by zero must not be taken,
    // so the index comes back unchanged.
    LevelTable none = TableFromJson("{}");
    EXPECT_EQ(none.NormalizeLevelIndex(-3), -3);
    EXPECT_EQ(none.NormalizeLevelIndex(9), 9);
}

TEST(LevelTable, LevelPathJoinsTheFolderOnce) {
    // A root with and without its trailing slash must give the same path, so the slash is added
    // only where it is needed.
    for (const char* root : {"Main", "Main/"}) {
        LevelTable t = TableFromJson(std::string(R"({"levelNames": ["A", "B"], "rootPath": ")") + root + "\"}");
        EXPECT_EQ(t.LevelPath(1), "Levels/Main/B") << root;
        // LevelPath wraps the index itself: 2 in a list of two levels is level 0, here A.
        EXPECT_EQ(t.LevelPath(2), "Levels/Main/A") << root;
    }
    // An empty root adds no folder and no second slash after Levels.
    EXPECT_EQ(TableFromJson(R"({"levelNames": ["A"]})").LevelPath(0), "Levels/A");
}

TEST(LevelTable, CharacterPricesByName) {
    // A is listed twice on purpose. Lookups by name stop at the first entry, so the price is 10
    // and the later 99 is never seen.
    LevelTable t = TableFromJson(R"({"men": [{"name": "A", "price": 10, "coloringPrice": 5},
                                             {"name": "B", "price": 20}, {"name": "A", "price": 99}]})");
    // Addresses are compared, so FindMan has to point into the table's own list and not at a copy.
    // The pointer is therefore good only as long as that list is.
    EXPECT_EQ(t.FindMan("A"), &t.Men()[0]);
    EXPECT_EQ(t.FindMan("C"), nullptr);
    EXPECT_EQ(t.GetManPrice("A"), 10.0);
    EXPECT_EQ(t.GetColoringPrice("A"), 5.0);
    // B is listed without a colouring price and C is not listed at all; both end at the
    // not-for-sale price, so callers need no separate check for an unknown name.
    EXPECT_EQ(t.GetColoringPrice("B"), kMax);
    EXPECT_EQ(t.GetManPrice("C"), kMax);
    EXPECT_EQ(t.GetColoringPrice("C"), kMax);
}

TEST(LevelTable, EarnAndRewardedValues) {
    // With x = inflationRatio x level, the earned value is baseValue times the sum of x^k / k! for
    // k from 0 to the order. In the third row x = 1, so order 1 earns 50 x (1 + 1) = 100, and
    // rewarded order 0 gives 3 x 50 x 1 = 150. In the last row order 0 cancels the inflation
    // whatever the level, and the absent rewardedValue counts as 0.
    struct Case {
        const char* json;
        int level;
        double earn, rewarded;
    } cases[] = {
        // 100 x (1 + 1 + 1/2) at level 10; the rewarded series goes one order further: + 1/6.
        {R"({"baseValue": 100, "inflationRatio": 0.1, "earnInflationOrder": 2, "rewardedValue": 2})", 10, 250,
         2 * 100 * (2.5 + 1.0 / 6)},
        {R"({"baseValue": 100, "inflationRatio": 0.1, "earnInflationOrder": 2, "rewardedValue": 2})", 0, 100, 200},
        {R"({"baseValue": 50, "inflationRatio": 0.2, "earnInflationOrder": 1, "rewardedInflationOrder": 0,
             "rewardedValue": 3})",
         5, 100, 150},
        {R"({"inflationRatio": 0.5, "earnInflationOrder": 0})", 40, 100, 0},
    };
    for (const Case& c : cases) {
        LevelTable t = TableFromJson(c.json);
        // The sums contain fractions such as 1/6 that a double can't hold exactly, so the
        // comparison allows a few units in the last place.
        EXPECT_DOUBLE_EQ(t.CalcEarnValue(c.level), c.earn) << c.json;
        EXPECT_DOUBLE_EQ(t.CalcRewardedValue(c.level), c.rewarded) << c.json;
    }
}

// Rewarded value at the saved level 0 is 100 x 1 x 2 = 200 in this table.
class Affordability : public ::testing::Test {
protected:
    // The prices are spread so that single purchases switch the answers: A is free with a
    // colouring at 150, B costs 300 with a colouring at 50, and the level selection is not for
    // sale.
    LevelTable table = TableFromJson(R"({"baseValue": 100, "inflationRatio": 0.1, "rewardedValue": 2,
        "men": [{"name": "A", "price": 0, "coloringPrice": 150}, {"name": "B", "price": 300, "coloringPrice": 50}],
        "speedMeterPrice": 120, "levelSelectionPrice": 1.7976931348623157e308})");
    // GoogleTest builds a new fixture object for each test, so what one test unlocks or spends
    // here doesn't reach the next.
    SaveData record = RecordFromJson(R"({"money": 100})");
};

TEST_F(Affordability, CanBuyByMoneyOrRewarded) {
    // A price is within reach if the money alone covers it or if one advertisement times the
    // multiplier does. The two are not added: 201 is refused although 100 + 200 would cover it.
    // With the multiplier 1.25 the limit moves to 200 x 1.25 = 250, which is itself still allowed.
    // The last column is true only where the money falls short and the advertisement doesn't.
    struct Case {
        double price, multiplier;
        bool canBuy, onlyByRewarded;
    } cases[] = {
        {50, 1, true, false},    {100, 1, true, false}, // the whole money is enough
        {150, 1, true, true},    {200, 1, true, true},      {201, 1, false, false},
        {250, 1.25, true, true}, {251, 1.25, false, false}, {kMax, 1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.CanBuy(c.price, record, c.multiplier), c.canBuy) << c.price;
        EXPECT_EQ(table.CanBuyOnlyByRewarded(c.price, record, c.multiplier), c.onlyByRewarded) << c.price;
    }
}

TEST_F(Affordability, RewardedValueIsTakenAtTheSavedLevel) {
    // At saved level 10 one rewarded advertisement is worth 2 x 100 x (1 + 1 + 1/2 + 1/6) = 533.3.
    record.OverrideLevelIndex(10);
    // At level 0 the advertisement would be worth 200 and both prices would be refused, so this
    // pair shows that the level is read from the record.
    EXPECT_TRUE(table.CanBuy(533, record, 1));
    EXPECT_FALSE(table.CanBuy(534, record, 1));
}

TEST_F(Affordability, WithoutRewardedValueOnlyMoneyCounts) {
    // An advertisement worth 0 stays worth 0 under the multiplier of 1000 used below, so only the
    // 100 money in the record decides.
    LevelTable noAds = TableFromJson(R"({"rewardedValue": 0})");
    for (double price : {0.0, 50.0, 100.0, 101.0, 1e9}) {
        EXPECT_EQ(noAds.CanBuy(price, record, 1), price <= 100) << price;
        EXPECT_FALSE(noAds.CanBuyOnlyByRewarded(price, record, 1000)) << price;
    }
}

TEST_F(Affordability, ShopPriceFollowsWhatIsOwned) {
    // The shop asks for the next thing to be had from a character: B himself at 300, then his
    // colouring at 50, and once both are owned the not-for-sale price.
    const LevelTable::Man& b = table.Men()[1];
    EXPECT_EQ(table.CalcShopPrice(b, record), 300.0);
    record.UnlockMan("B");
    EXPECT_EQ(table.CalcShopPrice(b, record), 50.0);
    record.UnlockColoring("B");
    EXPECT_EQ(table.CalcShopPrice(b, record), kMax);
}

TEST_F(Affordability, HasBuyableItem) {
    // A (free) is not unlocked yet: buyable.
    EXPECT_TRUE(table.HasBuyableItem(record));
    record.UnlockMan("A");
    // A's colouring (150) is within the rewarded 200.
    EXPECT_TRUE(table.HasBuyableItem(record));
    // B's colouring at 50 would be within reach, but it doesn't count as long as B himself is
    // locked.
    record.UnlockColoring("A");
    // B costs 300 > 200, nothing else for sale.
    EXPECT_FALSE(table.HasBuyableItem(record));
    // An unveiled speed meter at 120 is buyable; a locked item that is not unveiled does not count.
    record.UnveilItem(SaveData::Item::SpeedMeter);
    EXPECT_TRUE(table.HasBuyableItem(record));
    // Owning the speed meter takes it off the list, and the level selection, though now unveiled,
    // has the not-for-sale price, so nothing is left.
    record.UnlockItem(SaveData::Item::SpeedMeter);
    record.UnveilItem(SaveData::Item::LevelSelection);
    EXPECT_FALSE(table.HasBuyableItem(record));
}

TEST_F(Affordability, NeedsLoadingRewardedDependsOnVisibleMoney) {
    // With A and his colouring owned, and B at 300 above the 2 x 100 x 1.25 = 250 an advertisement
    // brings, only the speed meter can decide the answer.
    record.UnlockMan("A");
    record.UnlockColoring("A");
    record.UnveilItem(SaveData::Item::SpeedMeter); // 120: money 100 short, rewarded 250 covers it
    EXPECT_TRUE(table.NeedsLoadingRewarded(record, 1.25));
    record.AddMoney(100); // now money covers it
    EXPECT_TRUE(table.NeedsLoadingRewarded(record, 1.25)) << "hidden money: anything buyable counts";

    // baseValue is left at its default of 100, so an advertisement is still worth 250 here. The
    // record is the same one, now with 200 money, which makes visible money the difference that
    // matters.
    LevelTable visible = TableFromJson(R"({"rewardedValue": 2, "moneyVisible": true, "speedMeterPrice": 120,
        "men": [{"name": "A"}]})");
    EXPECT_FALSE(visible.NeedsLoadingRewarded(record, 1.25)) << "visible money: only what needs the advertisement";
    record.SpendMoney(150); // money 50: the speed meter now needs the advertisement
    EXPECT_TRUE(visible.NeedsLoadingRewarded(record, 1.25));
}

// Tables and level templates written into a scratch resource root.
class LevelTableFiles : public ::testing::Test {
protected:
    // The resource roots are global, so the old ones are kept before the scratch folder replaces
    // them.
    void SetUp() override {
        oldRoots_ = engine::Resources::Roots();
        engine::Resources::SetRoots({dir.path()});
    }
    // Templates and scenes outlive a single test too. Several tests here write different content
    // under the same names, such as table t, so nothing loaded may be carried over.
    void TearDown() override {
        engine::ClearTemplates();
        engine::SceneManager::Reset();
        engine::Resources::SetRoots(oldRoots_);
    }
    // Folder and log are members, so they exist before SetUp runs: it can take the folder's path,
    // and the log covers the whole test.
    TempDir dir;
    LogCapture log;

private:
    std::vector<std::string> oldRoots_;
};

TEST_F(LevelTableFiles, MissingTableIsNullWithoutMessage) {
    // A missing file and an empty one both give null; only the log tells them apart, silent here
    // and one Exception entry in the next test.
    EXPECT_EQ(LevelTable::Load("nope"), nullptr);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(LevelTableFiles, EmptyTableIsLogged) {
    dir.Write("LevelTables/7.json", "");
    EXPECT_EQ(LevelTable::Load("7"), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, engine::LogLevel::Exception);
    EXPECT_EQ(log.lines[0].message, "LevelTable json is empty.");
}

TEST_F(LevelTableFiles, UnreadableTableNamesFileAndPlace) {
    // Text that isn't valid JSON is reported with its line, here the third, where a brace closes
    // the open list. Valid JSON of the wrong shape is reported with the path of the key, such as
    // men[0].price.
    struct Case {
        const char* text;
        const char* expected; // after the file name
    } cases[] = {
        {"{\n  \"baseValue\": 100,\n  \"men\": [ }\n", ":3:"},
        {R"({"men": [{"name": "A", "price": "cheap"}]})", ": men[0].price: expected number, got string"},
        {R"({"physicsFps": 60.5})", ": physicsFps: expected integer"},
        {"[1, 2]", ": expected object, got array"},
    };
    for (const Case& c : cases) {
        // The captured log keeps growing, so it is emptied before each case to make the count of
        // one entry meaningful.
        log.lines.clear();
        dir.Write("LevelTables/bad.json", c.text);
        EXPECT_EQ(LevelTable::Load("bad"), nullptr) << c.text;
        ASSERT_EQ(log.lines.size(), 1u) << c.text;
        const std::string& m = log.lines[0].message;
        std::string file = dir.path() + "/LevelTables/bad.json";
        // Finding the file name at position 0 means that the message starts with the full path.
        EXPECT_EQ(m.rfind(file, 0), 0u) << m;
        EXPECT_NE(m.find(c.expected), std::string::npos) << m;
    }
}

TEST_F(LevelTableFiles, LoadsTableAndLevelTemplates) {
    dir.Write("LevelTables/t.json",
              R"({"rootPath": "Set", "levelNames": ["L0", "L1", "L2", "L3", "L4"], "physicsFps": 120})");
    // The files are called L0 to L4 but the objects in them Level0 to Level4, so the checks below
    // see the name from the template's content and not from its path.
    for (int i = 0; i < 5; ++i)
        dir.Write("Levels/Set/L" + std::to_string(i) + ".json",
                  R"({"name": "Level)" + std::to_string(i) + R"(", "position": [1, 2, 3]})");
    auto table = LevelTable::Load("t");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->PhysicsFps(), 120);

    struct Case {
        int index;
        const char* name;
    } cases[] = {{5, "Level0"}, {7, "Level2"}, {-1, "Level4"}};
    for (const Case& c : cases) {
        // LoadTemplate wraps the index as NormalizeLevelIndex does, so 7 in five levels loads the
        // file L2.
        engine::GameObject* tmpl = table->LoadTemplate(c.index);
        ASSERT_NE(tmpl, nullptr) << c.index;
        EXPECT_EQ(tmpl->name(), c.name);
    }

    engine::SceneManager::CreateScene("Game");
    engine::GameObject* parent = engine::GameObject::Create("Main");
    // The parent is moved away from the origin to show that the template's position is taken as
    // local. Keeping the world position instead would give (-9, 2, 3) below.
    parent->transform()->setLocalPosition({10, 0, 0});
    engine::GameObject* level = table->InstantiateLevel(6, parent->transform());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->name(), "Level1");
    EXPECT_EQ(level->transform()->parent(), parent->transform());
    EXPECT_EQ(level->transform()->localPosition(), engine::Vector3(1, 2, 3));
    // A null pointer selects the overload that takes a template; it returns null without logging,
    // as the empty log confirms.
    EXPECT_EQ(table->InstantiateLevel(nullptr, parent->transform()), nullptr);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(LevelTableFiles, MissingLevelTemplateIsLoggedWithItsPath) {
    dir.Write("LevelTables/t.json", R"({"rootPath": "Set/", "levelNames": ["Gone"]})");
    auto table = LevelTable::Load("t");
    ASSERT_NE(table, nullptr);
    // Index 3 wraps to the only level, so the path in the message is that of Gone.
    EXPECT_EQ(table->LoadTemplate(3), nullptr);
    engine::SceneManager::CreateScene("Game");
    EXPECT_EQ(table->InstantiateLevel(0, nullptr), nullptr);
    // InstantiateLevel by index reports the missing template as well, hence two entries. The text
    // says that there is no level and adds the path, with the root's own slash not doubled.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].level, engine::LogLevel::Exception);
    EXPECT_EQ(log.lines[0].message, "レベルがないよ!! Levels/Set/Gone");
}

TEST_F(LevelTableFiles, BrokenLevelTemplateIsLoggedNotThrown) {
    dir.Write("LevelTables/t.json", R"({"levelNames": ["Broken"]})");
    // The text is valid JSON, but it names a component type that doesn't exist, so the failure
    // comes while the template is being built.
    dir.Write("Levels/Broken.json", R"({"name": "Broken", "components": [{"type": "NoSuchComponent"}]})");
    auto table = LevelTable::Load("t");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->LoadTemplate(0), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    // The single entry must name both the file and the unknown type, which is what someone needs
    // to find the mistake in the content.
    EXPECT_NE(log.lines[0].message.find("Broken.json"), std::string::npos) << log.lines[0].message;
    EXPECT_NE(log.lines[0].message.find("NoSuchComponent"), std::string::npos) << log.lines[0].message;
}

TEST_F(LevelTableFiles, TableWithoutLevelsWarnsAndLoadsNothing) {
    dir.Write("LevelTables/t.json", R"({"rootPath": "Set"})");
    auto table = LevelTable::Load("t");
    ASSERT_NE(table, nullptr);
    // The warning comes from Load itself, before a level is asked for; the table is still returned
    // and usable.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(table->LoadTemplate(0), nullptr);
    // With no level name to add, the reported path ends at the folder.
    EXPECT_EQ(log.lines.back().message, "レベルがないよ!! Levels/Set/");
}

} // namespace

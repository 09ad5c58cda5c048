/*
 * Checks the player's saved record: its defaults, its stored JSON text and the operations on
 * characters, items, money and level. Tests start from a fresh record or from one read out of
 * JSON, change it and ask it questions. Characters and items are lists in the order they were
 * first added, where an entry means unveiled and its flag means unlocked. Two older item flags
 * complicate this: item queries such as IsUnlockedItem turn them into entries, while
 * HasAnyUnveiledItem looks at the list as it stands, so the order of calls matters.
 */
#include "game/Flow/SaveData.h"

#include <gtest/gtest.h>

#include "engine/core/JsonRecord.h"
#include "tests/game/Flow/TableFixtures.h"

namespace {

using Item = SaveData::Item;

TEST(SaveData, FreshRecord) {
    SaveData d;
    EXPECT_EQ(d.LevelIndex(), 0);
    EXPECT_EQ(d.Version(), 1);
    EXPECT_TRUE(d.Men().empty());
    EXPECT_TRUE(d.Items().empty());
    EXPECT_EQ(d.Money(), 0.0);
    EXPECT_EQ(d.UsingMan(), "");
    EXPECT_FALSE(d.HasAnyUnveiledItem());
    EXPECT_FALSE(d.HasAnyToBeUnlocked());
}

TEST(SaveData, StoredFormKeepsKeyOrder) {
    SaveData d;
    d.UnlockMan("A");
    d.UnveilItem(Item::SpeedMeter);
    // Comparing the whole text fixes the key names as well as their order, so renaming or moving a
    // field fails here. The unveiled item appears only in the list; both legacy flags stay false.
    EXPECT_EQ(engine::ToJsonText(d),
              R"({"levelIndex":0,"version":1,"men":[{"name":"A","unlocked":true,"color":{"x":0.0,"y":0.0,"z":0.0},)"
              R"("coloringUnlocked":false,"colorIsSet":false}],"usingMan":"A","money":0.0,)"
              R"("levelSelectionUnlocked":false,"speedMeterUnlocked":false,)"
              R"("items":[{"name":"SpeedMeter","unlocked":false}]})");
}

TEST(SaveData, FirstUnlockedManBecomesTheOneInUse) {
    SaveData d;
    d.UnveilMan("A");
    EXPECT_EQ(d.UsingMan(), "");
    EXPECT_TRUE(d.IsUnveiledMan("A"));
    EXPECT_FALSE(d.IsUnlockedMan("A"));
    EXPECT_TRUE(d.HasAnyToBeUnlocked());
    // B is unlocked before A although A was unveiled first: being in use follows the first unlock,
    // not the place in the list.
    d.UnlockMan("B");
    EXPECT_EQ(d.UsingMan(), "B");
    d.UnlockMan("A");
    EXPECT_EQ(d.UsingMan(), "B");
    EXPECT_FALSE(d.HasAnyToBeUnlocked());
    ASSERT_EQ(d.Men().size(), 2u); // unveiling again does not add a second entry
    EXPECT_EQ(d.Men()[0].Name(), "A");
    EXPECT_EQ(d.Men()[1].Name(), "B");
    d.UseMan("Z"); // no checks
    EXPECT_EQ(d.UsingMan(), "Z");
}

TEST(SaveData, ManColourOnlyWithColouringAndAChosenColour) {
    // Covers the four combinations, since a colour is returned only when colouring is unlocked and
    // a colour has been chosen.
    struct Case {
        bool coloring, set;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    const engine::Vector3 red(1, 0, 0);
    for (const Case& c : cases) {
        SaveData d;
        d.UnlockMan("A");
        if (c.coloring) d.UnlockColoring("A");
        // Choosing a colour before colouring is unlocked does not make it show; GetManColor still
        // returns nothing.
        if (c.set) d.SetManColor("A", red);
        auto color = d.GetManColor("A");
        EXPECT_EQ(color.has_value(), c.coloring && c.set) << c.coloring << c.set;
        if (color) { EXPECT_EQ(*color, red); }
        // A is in use through its unlock above, so both queries must agree, including when there
        // is no colour.
        EXPECT_EQ(d.GetUsingManColor(), color);
    }
    SaveData d;
    d.UnlockMan("A");
    d.UnlockColoring("A");
    d.SetManColor("A", red);
    d.ResetManColor("A");
    EXPECT_FALSE(d.GetManColor("A"));
    EXPECT_EQ(d.Men()[0].Color(), red) << "a reset keeps the last colour, only not chosen";
}

// Unlike unveiling or unlocking, the colour operations do not create an entry for a name the
// record lacks, and the queries answer false or empty.
TEST(SaveData, OperationsOnUnknownMenDoNothing) {
    SaveData d;
    d.UnlockColoring("X");
    d.SetManColor("X", {1, 1, 1});
    d.ResetManColor("X");
    EXPECT_TRUE(d.Men().empty());
    EXPECT_FALSE(d.IsUnlockedMan("X"));
    EXPECT_FALSE(d.IsUnlockedColoring("X"));
    EXPECT_FALSE(d.GetManColor("X"));
}

TEST(SaveData, SpendMoneyNeverOverdraws) {
    // Spending the exact balance is allowed and leaves 0. A refused purchase takes nothing: asking
    // for 100.5 out of 100 leaves 100, not a partial payment.
    struct Case {
        double money, spend;
        bool ok;
        double left;
    } cases[] = {{100, 100, true, 0}, {100, 40, true, 60}, {100, 100.5, false, 100}, {0, 1, false, 0}};
    for (const Case& c : cases) {
        SaveData d;
        d.AddMoney(c.money);
        EXPECT_EQ(d.SpendMoney(c.spend), c.ok) << c.money << " " << c.spend;
        EXPECT_EQ(d.Money(), c.left);
    }
}

TEST(SaveData, LevelIndex) {
    SaveData d;
    d.IncrementLevelIndex();
    d.IncrementLevelIndex();
    EXPECT_EQ(d.LevelIndex(), 2);
    // Replaces the index instead of adding to it: 2 becomes 7, not 9.
    d.OverrideLevelIndex(7);
    EXPECT_EQ(d.LevelIndex(), 7);
}

TEST(SaveData, ItemsUnveilThenUnlock) {
    SaveData d;
    EXPECT_FALSE(d.IsUnveiledItem(Item::SpeedMeter));
    d.UnveilItem(Item::SpeedMeter);
    // The repeat must not add a second entry, which the size of 2 below confirms.
    d.UnveilItem(Item::SpeedMeter);
    EXPECT_TRUE(d.IsUnveiledItem(Item::SpeedMeter));
    EXPECT_FALSE(d.IsUnlockedItem(Item::SpeedMeter));
    EXPECT_TRUE(d.HasAnyUnveiledItem());
    // Unlocking an item that was never unveiled adds its entry too.
    d.UnlockItem(Item::LevelSelection);
    EXPECT_TRUE(d.IsUnlockedItem(Item::LevelSelection));
    ASSERT_EQ(d.Items().size(), 2u);
    // List order follows when each item was added, so SpeedMeter comes first here although the
    // enumeration starts with LevelSelection.
    EXPECT_EQ(d.Items()[0].Name(), "SpeedMeter");
    EXPECT_EQ(d.Items()[1].Name(), "LevelSelection");
    EXPECT_EQ(d.EnumerateUnveiledAndLockedItems(), std::vector<Item>{Item::SpeedMeter});
}

// Records of older builds carry only the two flags; the first item query turns them into entries.
TEST(SaveData, LegacyItemFlagsUpgrade) {
    // The last case has both the old flag and a locked entry for the same item: the upgrade must
    // unlock that entry rather than append another.
    struct Case {
        const char* json;
        std::vector<std::string> entries; // names, all unlocked
    } cases[] = {
        {R"({"speedMeterUnlocked": true})", {"SpeedMeter"}},
        {R"({"levelSelectionUnlocked": true})", {"LevelSelection"}},
        {R"({"levelSelectionUnlocked": true, "speedMeterUnlocked": true})", {"LevelSelection", "SpeedMeter"}},
        {R"({"speedMeterUnlocked": true, "items": [{"name": "SpeedMeter", "unlocked": false}]})", {"SpeedMeter"}},
    };
    for (const Case& c : cases) {
        SaveData d = RecordFromJson(c.json);
        // Has to run before the item queries below, which convert the flags. The left side also
        // guards Items()[0] when the list is empty.
        EXPECT_FALSE(d.HasAnyUnveiledItem() && d.Items()[0].Unlocked()) << "reading does not upgrade";
        // One query converts both flags. With both set, the first call answers true and the second
        // is skipped, yet the list must hold both entries.
        EXPECT_TRUE(d.IsUnlockedItem(Item::SpeedMeter) || d.IsUnlockedItem(Item::LevelSelection)) << c.json;
        EXPECT_FALSE(d.LevelSelectionUnlockedFlag());
        EXPECT_FALSE(d.SpeedMeterUnlockedFlag());
        ASSERT_EQ(d.Items().size(), c.entries.size()) << c.json;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(d.Items()[i].Name(), c.entries[i]) << c.json;
            EXPECT_TRUE(d.Items()[i].Unlocked()) << c.json;
        }
        // The cleared flag must reach the stored text as well, not just the getters.
        EXPECT_NE(engine::ToJsonText(d).find(R"("speedMeterUnlocked":false)"), std::string::npos);
    }
}

TEST(SaveData, LegacyFlagsSetNowAreUpgradedByTheNextQuery) {
    SaveData d;
    d.UnlockSpeedMeter();
    // This question does not trigger the upgrade, so the flag set above is not visible yet; the
    // next line is the query that converts it.
    EXPECT_FALSE(d.HasAnyUnveiledItem());
    EXPECT_TRUE(d.IsUnveiledItem(Item::SpeedMeter));
    EXPECT_TRUE(d.IsUnlockedItem(Item::SpeedMeter));
    d.UnlockLevelSelection();
    d.UnveilItem(Item::SpeedMeter);
    // The repeated call checks for a missing entry before it is dereferenced.
    EXPECT_TRUE(d.FindItem(Item::LevelSelection) && d.FindItem(Item::LevelSelection)->Unlocked());
}

TEST(SaveData, DamagedItemEntriesArePassedOver) {
    // An unknown name, a duplicate and a valid entry share one list. Jetpack is skipped, and the
    // later unlocked SpeedMeter does not override the earlier locked one.
    SaveData d = RecordFromJson(R"({"items": [{"name": "Jetpack"}, {"name": "SpeedMeter"},
        {"name": "SpeedMeter", "unlocked": true}, {"name": "LevelSelection", "unlocked": true}]})");
    EXPECT_EQ(d.EnumerateUnveiledAndLockedItems(), std::vector<Item>{Item::SpeedMeter});
    EXPECT_FALSE(d.IsUnlockedItem(Item::SpeedMeter)) << "the first entry of an item counts";
}

TEST(SaveData, ItemNames) {
    EXPECT_EQ(SaveData::ItemName(Item::LevelSelection), "LevelSelection");
    EXPECT_EQ(SaveData::ItemName(Item::SpeedMeter), "SpeedMeter");
    EXPECT_EQ(SaveData::ParseItem("SpeedMeter"), Item::SpeedMeter);
    // Matching is case-sensitive, and an unknown name gives no value instead of falling back to
    // some item.
    EXPECT_EQ(SaveData::ParseItem("speedmeter"), std::nullopt);
    // constexpr makes the build fail if the list can no longer be formed at compile time. Its
    // order matches that of the entries made when both legacy flags are upgraded.
    constexpr auto all = SaveData::EnumerateItems();
    EXPECT_EQ(all[0], Item::LevelSelection);
    EXPECT_EQ(all[1], Item::SpeedMeter);
}

} // namespace

// Start-up of the game scene: the physics rate, the legacy level index, the first character, and an
// orderly stop when no level can be loaded.
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "tests/game/Flow/MainFixture.h"

using engine::LogLevel;

// An empty subclass gives these tests their own suite name while set-up, helpers and tear-down
// stay in the shared fixture.
class MainStartUp : public MainFixture {};

// One physicsFps value from the table and whether start-up should take it as the physics rate.
struct PhysicsFpsCase {
    int fps;
    bool accepted;
};

// TEST_P needs the parameter interface beside the fixture, so the same launch helpers serve each
// rate in turn.
class MainPhysicsFps : public MainFixture, public ::testing::WithParamInterface<PhysicsFpsCase> {};

// Outside the range the table's default rate is used: the engine's own default step is too coarse for the
// characters to keep their balance.
TEST_P(MainPhysicsFps, RateInsideSixtyToFourEightyIsTakenOtherwiseLoggedAndTheDefaultRateUsed) {
    const auto [fps, accepted] = GetParam();
    WriteTable("\"physicsFps\": " + std::to_string(fps));
    // The step is global state, so it is set to a value that neither branch expects. Accepted
    // rates give 1/60 or 1/480 and refused ones 1/240, so a launch that left 0.02 in place would
    // fail both ways.
    engine::Time::setFixedDeltaTime(0.02f);
    ASSERT_NE(Launch(), nullptr);
    if (accepted) {
        EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 1.0f / static_cast<float>(fps));
        EXPECT_FALSE(Logged(LogLevel::Error, "Invalid physicsFps: " + std::to_string(fps)));
    } else {
        EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 1.0f / LevelTable::DefaultPhysicsFps);
        EXPECT_TRUE(Logged(LogLevel::Error, "Invalid physicsFps: " + std::to_string(fps)));
        EXPECT_TRUE(Logged(LogLevel::Warning, dir.path() + "/content/LevelTables/42.json: physicsFps " +
                                                  std::to_string(fps) + " is outside 60..480; playing at 240"));
    }
    EXPECT_NE(Level(), nullptr) << "the game goes on with either step";
}

// Both limits belong to the range, so 60 and 480 are paired with their nearest neighbours outside,
// 59 and 481. Zero and -240 cover rates that could not give a positive, finite step if they were
// inverted.
INSTANTIATE_TEST_SUITE_P(Bounds, MainPhysicsFps,
                         ::testing::Values(PhysicsFpsCase{60, true}, PhysicsFpsCase{480, true},
                                           PhysicsFpsCase{59, false}, PhysicsFpsCase{481, false},
                                           PhysicsFpsCase{0, false}, PhysicsFpsCase{-240, false}));

TEST_F(MainStartUp, LegacyLevelIndexAboveSavedProgressRaisesAndSavesIt) {
    // Twelve levels keep index 7 inside the table, so it names L7 directly without wrapping round.
    WriteTable("", 12);
    StoreSaveData(R"({"levelIndex": 3, "usingMan": "ManA", "men": [{"name": "ManA", "unlocked": true}]})");
    engine::PlayerPrefs::SetInt(Main::levelIndexKey, 7);
    ASSERT_NE(Launch(), nullptr);
    EXPECT_EQ(main->CurrentLevelIndex(), 7);
    // Read back from the store, so this fails if the raised index lives only in the running game.
    EXPECT_EQ(Stored().LevelIndex(), 7);
    EXPECT_TRUE(Logged(LogLevel::Info, "Load Level: 7 L7"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Main::levelIndexKey), 7) << "the legacy key is only read";
}

// The higher of the two indexes wins: 2 under the legacy key must not pull a record at 5 back.
TEST_F(MainStartUp, LegacyLevelIndexBelowSavedProgressChangesNothing) {
    WriteTable("", 12);
    StoreSaveData(R"({"levelIndex": 5, "usingMan": "ManA", "men": [{"name": "ManA", "unlocked": true}]})");
    engine::PlayerPrefs::SetInt(Main::levelIndexKey, 2);
    ASSERT_NE(Launch(), nullptr);
    EXPECT_EQ(main->CurrentLevelIndex(), 5);
}

// No record is stored before the launch, so no character is in use and start-up has to pick one.
// ManB staying locked shows that the pick stops at the first.
TEST_F(MainStartUp, EmptyCharacterInUseUnlocksTheTablesFirstAndSaves) {
    WriteTable();
    ASSERT_NE(Launch(), nullptr);
    const SaveData stored = Stored();
    EXPECT_EQ(stored.UsingMan(), "ManA");
    EXPECT_TRUE(stored.IsUnlockedMan("ManA"));
    EXPECT_FALSE(stored.IsUnlockedMan("ManB"));
    EXPECT_EQ(Level()->manName, "ManA");
}

TEST_F(MainStartUp, FreeItemsAreUnlockedWithTheirMessages) {
    // A price of 0 written in the table means free, which differs from leaving the price out: an
    // item without a price is not for sale.
    WriteTable(R"("levelSelectionPrice": 0, "speedMeterPrice": 0)");
    ASSERT_NE(Launch(), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Info, "Unlock Level Selection for free."));
    EXPECT_TRUE(Logged(LogLevel::Info, "Unlock SpeedMeter for free."));
    // Not const, because an item query may change the record by turning legacy flags into entries.
    SaveData stored = Stored();
    EXPECT_TRUE(stored.IsUnlockedItem(SaveData::Item::LevelSelection));
    EXPECT_TRUE(stored.IsUnlockedItem(SaveData::Item::SpeedMeter));
}

TEST_F(MainStartUp, UnreadableTableStopsStartUpWithItsName) {
    dir.Write("content/LevelTables/42.json", "{ broken");
    // Launch returns non-null even though start-up stops, so the outcome has to be read from the
    // log and from CurrentLevel.
    ASSERT_NE(Launch(), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, "LevelTable (42) not found."));
    EXPECT_FALSE(Logged(LogLevel::Error, "No level could be loaded")) << "the table is the cause, not the levels";
    EXPECT_EQ(main->CurrentLevel(), nullptr);
}

// Three broken levels in a row: each failure is logged, the saved progress moves past them, and the game
// shows its error screen and keeps running frames.
TEST_F(MainStartUp, ThreeFailedLoadsShowTheErrorScreenAndTheLoopStaysResponsive) {
    WriteTable("", 5);
    // L0 to L2 are broken while L3 and L4 stay loadable. The game gives up after the third failure
    // without trying L3, and the stored index 3 then points at the first intact level.
    for (int i = 0; i < 3; ++i) dir.Write("content/Levels/Test/L" + std::to_string(i) + ".json", "{ broken");
    ASSERT_NE(Launch(), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Logged(LogLevel::Error, "LevelLoadFailure: " + std::to_string(i)));
    EXPECT_FALSE(Logged(LogLevel::Error, "LevelLoadFailure: 3"));
    EXPECT_TRUE(main->LevelMissing());
    EXPECT_TRUE(Logged(LogLevel::Error, "No level could be loaded; the game shows its error screen."));
    EXPECT_EQ(main->CurrentLevel(), nullptr);
    EXPECT_EQ(Stored().LevelIndex(), 3);
    // A borrowed pointer; main keeps the owner, so it is valid only while main and its error
    // screen live.
    engine::GameObject* errorScreen = main->errorScreen.get();
    ASSERT_NE(errorScreen, nullptr);
    EXPECT_TRUE(errorScreen->activeInHierarchy());
    // Measured as a difference, because frames may already have been counted before this point.
    const int64_t before = engine::Time::frameCount();
    Frames(120);
    EXPECT_EQ(engine::Time::frameCount(), before + 120);
    EXPECT_FALSE(engine::Application::quitRequested());
}

TEST_F(MainStartUp, OneBrokenLevelIsSkippedAndTheNextOnePlays) {
    WriteTable("", 3);
    // This text is valid JSON, unlike the broken files above; the load fails on the unknown
    // component type instead of on parsing.
    dir.Write("content/Levels/Test/L0.json", "{ \"name\": \"L0\", \"components\": [ { \"type\": \"Nope\" } ] }");
    ASSERT_NE(Launch(), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, "LevelLoadFailure: 0"));
    ASSERT_NE(Level(), nullptr);
    EXPECT_EQ(main->CurrentLevelIndex(), 1);
    EXPECT_EQ(Stored().LevelIndex(), 1);
}

// The offer goes to the most recently unveiled character the player does not own yet.
TEST_F(MainStartUp, OfferedCharacterIsTheLastUnveiledOneNotOwned) {
    // ManD comes last but is owned, so it is passed over. ManB and ManC have no unlocked flag and
    // count as not owned; the later of the two, ManC, is offered.
    WriteTable();
    StoreSaveData(R"({"usingMan": "ManA", "men": [{"name": "ManA", "unlocked": true}, {"name": "ManB"},
                     {"name": "ManC"}, {"name": "ManD", "unlocked": true}]})");
    ASSERT_NE(Launch(), nullptr);
    EXPECT_EQ(main->SelectManOffered(), "ManC");
}

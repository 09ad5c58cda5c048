// How a level ends decides what is reported, what is saved and which level comes next.
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "game/Ui/RetryButton.h"
#include "tests/game/Flow/MainFixture.h"

namespace {
// Crash and Fall are both deaths of the level and differ in the flag given to Die; Retry ends the
// level with no outcome at all.
enum class Ending { Retry, Clear, Crash, Fall };

// Saved and played index differ only in a replay. Progress moves on only when the two are equal
// and the level is cleared.
struct OutcomeCase {
    const char* name;
    int savedIndex;  // progress stored before the run
    int playedIndex; // the level played (below the saved one: a replay)
    Ending ending;
    int nextIndex;     // the level loaded next
    int savedAfter;    // progress stored after the level
    const char* event; // the analytics event of the outcome, or nullptr for none
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const OutcomeCase& c) { return os << c.name; }
} // namespace

class MainOutcome : public MainFixture, public ::testing::WithParamInterface<OutcomeCase> {
protected:
    // Only triggers the ending. The next level is loaded some frames later, so the caller has to
    // count the loads first and wait afterwards.
    void EndLevel(Ending ending) {
        FakeLevel* level = Level();
        switch (ending) {
        case Ending::Retry:
            // Retry goes through the button's click as a player's press would, because the level
            // itself reports nothing.
            main->retryButton->button->onClick.Invoke();
            break;
        case Ending::Clear:
            level->Clear();
            break;
        case Ending::Crash:
            level->Die(true);
            break;
        case Ending::Fall:
            level->Die(false);
            break;
        }
    }
};

TEST_P(MainOutcome, ReportsSavesAndMovesOn) {
    const OutcomeCase& c = GetParam();
    // Twelve levels keep the indexes used here, up to 3, far from wrapping around. Table and
    // record are written before Launch because the game reads them as it starts.
    WriteTable("", 12);
    StoreSaveData(R"({"levelIndex": )" + std::to_string(c.savedIndex) +
                  R"(, "usingMan": "ManA", "men": [{"name": "ManA", "unlocked": true}]})");
    ASSERT_NE(Launch(), nullptr);
    if (c.playedIndex != c.savedIndex) {
        // The debug buttons move the level like the shop's level selection does.
        for (int i = c.savedIndex; i > c.playedIndex; --i) {
            // Counted before the press, so that a load from an earlier step can't satisfy the
            // wait. Each step finishes before the next one begins.
            const int loads = Loads();
            main->systemService->OnPrevLevelButton();
            ASSERT_TRUE(NextLevelLoaded(loads));
        }
    }
    ASSERT_EQ(main->CurrentLevelIndex(), c.playedIndex);
    const int loads = Loads();
    // Starting up and stepping back may already have recorded events; this snapshot lets the check
    // below see only what the ending added.
    const auto eventsBefore = AnalyticsEvents();
    EndLevel(c.ending);
    ASSERT_TRUE(NextLevelLoaded(loads));

    EXPECT_EQ(main->CurrentLevelIndex(), c.nextIndex);
    EXPECT_EQ(Stored().LevelIndex(), c.savedAfter);
    auto events = AnalyticsEvents();
    // The events come ordered by id, so dropping as many as there were before leaves exactly the
    // new ones.
    events.erase(events.begin(), events.begin() + static_cast<long>(eventsBefore.size()));
    // Each of the three names is checked every time: the expected one must appear once and the
    // others not at all. The null test comes first because a std::string can't be made from a null
    // pointer.
    for (const char* e : {"zq_level_fail", "zq_past_level_fail", "zq_past_level_end"})
        EXPECT_EQ(CountOf(events, e), c.event && std::string(c.event) == e ? 1 : 0) << e;
}

// Clearing level 1 with 2 saved leads to level 2 and leaves 2 stored, while clearing level 2 with
// 2 saved makes both 3. After a failure the same level is played again.
INSTANTIATE_TEST_SUITE_P(
    Endings, MainOutcome,
    ::testing::Values(OutcomeCase{"RetryReplaysWithoutReport", 2, 2, Ending::Retry, 2, 2, nullptr},
                      OutcomeCase{"ClearingTheNewestAdvancesBoth", 2, 2, Ending::Clear, 3, 3, nullptr},
                      OutcomeCase{"ClearingAReplayAdvancesOnlyThePlayedIndex", 2, 1, Ending::Clear, 2, 2,
                                  "zq_past_level_end"},
                      OutcomeCase{"CrashOnTheNewestFails", 2, 2, Ending::Crash, 2, 2, "zq_level_fail"},
                      OutcomeCase{"FallOnAReplayFailsAsPast", 2, 1, Ending::Fall, 1, 2, "zq_past_level_fail"}),
    [](const auto& info) { return std::string(info.param.name); });

// A crash waits deathWait before the failure is reported; a fall reports at once.
TEST_F(MainFixture, CrashWaitsDeathWaitFallReportsAtOnce) {
    WriteTable("", 12);
    ASSERT_NE(Launch(), nullptr);
    // One run covers both kinds of death, since a failure leaves the player on the same level.
    for (bool crashed : {true, false}) {
        const int loads = Loads();
        const auto failsBefore = CountOf(AnalyticsEvents(), "zq_level_fail");
        // Measured in game time, which the frames advance by 1/60 second each, so the speed of the
        // machine doesn't matter.
        const double start = engine::Time::time();
        Level()->Die(crashed);
        ASSERT_TRUE(FramesUntil([&] { return CountOf(AnalyticsEvents(), "zq_level_fail") > failsBefore; }, 600));
        const double waited = engine::Time::time() - start;
        if (crashed) {
            EXPECT_GE(waited, main->deathWait);
            // The margin of 0.1 is about six frames; the 0.05 for a fall is about three.
            EXPECT_LT(waited, main->deathWait + 0.1);
        } else {
            EXPECT_LT(waited, 0.05);
        }
        // The second death needs the newly loaded level, because Level() must not hand back the
        // one that has just ended.
        ASSERT_TRUE(NextLevelLoaded(loads));
    }
}

TEST_F(MainFixture, ClearingPaysTheLevelsMoney) {
    WriteTable("", 12);
    ASSERT_NE(Launch(), nullptr);
    const int loads = Loads();
    Level()->Clear();
    ASSERT_TRUE(NextLevelLoaded(loads));
    // No record was stored, so the run starts at level 0, as the log line shows. The test asks
    // only for some money, so it doesn't depend on the pay formula.
    EXPECT_GT(Stored().Money(), 0);
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                            [](const auto& l) { return l.message.rfind("GetMoney: lv=0 ", 0) == 0; }));
}

// The rival's character follows the enemy version: 11 from level 4, 12 and above from level 1.
struct RivalCase {
    // Kept as text because the overrides map names to strings.
    const char* enemy;
    int level;
    bool named;
};

class MainRival : public MainFixture, public ::testing::WithParamInterface<RivalCase> {};

TEST_P(MainRival, NameOnlyFromTheVersionsFirstLevel) {
    const auto [enemy, level, named] = GetParam();
    WriteTable("", 12);
    StoreSaveData(R"({"levelIndex": )" + std::to_string(level) +
                  R"(, "usingMan": "ManA", "men": [{"name": "ManA", "unlocked": true}]})");
    // This replaces the overrides made by SetUp, so the level table has to be named again, and it
    // must happen before Launch.
    Pelmo::HyperCasual::AbTestOverrides::Set({{"LevelTable", "42"}, {"Enemy", enemy}});
    ASSERT_NE(Launch(), nullptr);
    // A rival without a character has an empty name, so emptiness must be the opposite of the
    // expectation.
    EXPECT_EQ(Level()->enemyManName.empty(), !named) << "enemy " << enemy << " at level " << level;
}

// Each version is tried on both sides of its limit: 3 and 4 for version 11, 0 and 1 for version
// 12.
INSTANTIATE_TEST_SUITE_P(Versions, MainRival,
                         ::testing::Values(RivalCase{"11", 3, false}, RivalCase{"11", 4, true},
                                           RivalCase{"12", 0, false}, RivalCase{"12", 1, true}));

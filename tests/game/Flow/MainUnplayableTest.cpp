// What the game flow does with content and records it cannot use as they are: a level that cannot start is
// reported once with its file and skipped, a character whose template cannot be loaded is replaced for the
// run by the table's first that can (the record keeps its choice), and a stored level index outside the
// range play reaches is kept aside and clamped.
#include "engine/storage/PlayerPrefs.h"
#include "tests/game/Flow/MainFixture.h"

using engine::LogLevel;

namespace {

class MainUnplayable : public MainFixture {
protected:
    int CountLogged(const std::string& prefix) const {
        return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(),
                                              [&](const auto& l) { return l.message.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(MainUnplayable, LevelThatCannotStartIsReportedOnceWithItsFileAndSkipped) {
    WriteTable("", 2);
    dir.Write("content/Levels/Test/L0.json",
              R"({ "name": "L0", "components": [ { "type": "FakeLevel", "unusableReason": "no road" } ] })");
    ASSERT_NE(Launch(), nullptr);
    const std::string report = dir.path() + "/content/Levels/Test/L0.json: no road; the level is skipped";
    EXPECT_TRUE(Logged(LogLevel::Error, report));
    ASSERT_NE(Level(), nullptr);
    EXPECT_EQ(Level()->gameObject()->name(), "L1");
    EXPECT_EQ(Stored().LevelIndex(), 1);
    // Clearing L1 wraps the table round to L0, which is passed over without loading or reporting it again.
    const int loads = Loads();
    Level()->Clear();
    ASSERT_TRUE(NextLevelLoaded(loads));
    EXPECT_EQ(Level()->gameObject()->name(), "L1");
    EXPECT_EQ(CountLogged(dir.path() + "/content/Levels/Test/L0.json"), 1);
}

TEST_F(MainUnplayable, CharacterWithoutATemplateIsReplacedByTheTablesFirstAndTheRecordKept) {
    struct Case {
        const char* name;
        const char* men;      // the record's characters
        const char* usingMan; // the record's choice
        const char* damaged;  // a template written over "Men/ManB", or nullptr
        const char* error;    // start of the report
    };
    const Case cases[] = {
        {"no template", R"([{"name": "ManA", "unlocked": true}, {"name": "ManX", "unlocked": true}])", "ManX", nullptr,
         R"(usingMan "ManX": no character template "Men/ManX"; playing "ManA" instead)"},
        {"damaged template", R"([{"name": "ManA", "unlocked": true}, {"name": "ManB", "unlocked": true}])", "ManB",
         R"({ "name": "ManB", "components": [ { "type": "ManDefault", "settings": 5 } ] })", R"(usingMan "ManB": )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        log.lines.clear();
        WriteTable();
        if (c.damaged) dir.Write("content/Men/ManB.json", c.damaged);
        const std::string record =
            std::string(R"({"levelIndex": 1, "usingMan": ")") + c.usingMan + R"(", "men": )" + c.men + "}";
        StoreSaveData(record);
        ASSERT_NE(Launch(), nullptr);
        ASSERT_NE(Level(), nullptr);
        EXPECT_EQ(Level()->manName, "ManA");
        EXPECT_EQ(CountLogged(c.error), 1);
        EXPECT_EQ(Stored().UsingMan(), c.usingMan) << "the record keeps its choice";
        // The next level plays on with the replacement, without a second report.
        const int loads = Loads();
        Level()->Clear();
        ASSERT_TRUE(NextLevelLoaded(loads));
        EXPECT_EQ(Level()->manName, "ManA");
        EXPECT_EQ(CountLogged(std::string("usingMan \"") + c.usingMan), 1);
    }
}

TEST_F(MainUnplayable, NoCharacterThatLoadsShowsTheErrorScreenInsteadOfReloading) {
    WriteTable();
    for (const char* man : {"ManA", "ManB"}) dir.Write(std::string("content/Men/") + man + ".json", "{ broken");
    ASSERT_NE(Launch(), nullptr);
    EXPECT_TRUE(main->LevelMissing());
    EXPECT_EQ(CountLogged("usingMan \"ManA\": "), 1);
    EXPECT_EQ(Loads(), 0);
}

TEST_F(MainUnplayable, StoredLevelIndexOutOfRangeIsKeptAsideAndClamped) {
    struct Case {
        int stored;
        int clamped;
    };
    for (const Case c : {Case{2147483647, SaveData::MaxLevelIndex}, Case{-5, 0}}) {
        SCOPED_TRACE(c.stored);
        TearDown();
        SetUp();
        log.lines.clear();
        WriteTable();
        const std::string record = R"({"levelIndex": )" + std::to_string(c.stored) +
                                   R"(, "usingMan": "ManA", "men": [{"name": "ManA", "unlocked": true}]})";
        StoreSaveData(record);
        ASSERT_NE(Launch(), nullptr);
        const std::string key = std::string(Pelmo::HyperCasual::SystemService::kSaveKey) + ".userData";
        EXPECT_EQ(engine::PlayerPrefs::GetString(key + ".Unreadable"), record);
        EXPECT_TRUE(Logged(LogLevel::Error, key + ": levelIndex " + std::to_string(c.stored) + " is outside 0.." +
                                                std::to_string(SaveData::MaxLevelIndex) + "; it becomes " +
                                                std::to_string(c.clamped)));
        EXPECT_EQ(main->CurrentLevelIndex(), c.clamped);
        EXPECT_EQ(Stored().LevelIndex(), c.clamped);
        engine::PlayerPrefs::DeleteAll(); // the next case starts from an empty store
        engine::PlayerPrefs::Save();
    }
}

TEST_F(MainUnplayable, ClearingAtTheHighestIndexStaysThere) {
    WriteTable();
    StoreSaveData(R"({"levelIndex": )" + std::to_string(SaveData::MaxLevelIndex) +
                  R"(, "usingMan": "ManA", "men": [{"name": "ManA", "unlocked": true}]})");
    ASSERT_NE(Launch(), nullptr);
    const int loads = Loads();
    Level()->Clear();
    ASSERT_TRUE(NextLevelLoaded(loads));
    EXPECT_EQ(Stored().LevelIndex(), SaveData::MaxLevelIndex);
    EXPECT_EQ(main->CurrentLevelIndex(), SaveData::MaxLevelIndex);
    EXPECT_GT(main->GetSaveData().Money(), 0);
}

} // namespace

/*
 * Checks how a table of A/B tests becomes the list of active ones, how assigned texts are
 * converted and looked up, and how a launch draws, stores and overrides values. The table tests
 * fill a TableTests by hand and read the result of CreateEntries, while the last test launches the
 * service several times and compares its save data. Rejected input is expected to be logged, so
 * those tests read the messages back through the fixture.
 */
#include "engine/platform/Application.h"
#include "tests/framework/services/ServiceFixture.h"

namespace {
// A test set of any shape, for the extraction rules.
class TableTests : public hc::AbTestsBase {
public:
    std::vector<hc::AbTestEntry> table;
    void FetchAssigned(const hc::AbTestValueList&) override {}

protected:
    // Registers the rows in table order, which decides cases such as "last fixed entry wins". The
    // table must be filled before CreateEntries is called.
    void OnCreateEntries() override {
        for (auto& e : table) Set(e.prefix, e.values, e.index);
    }
};

// An empty place becomes "", so a comparison covers positions as well as names.
std::vector<std::string> Prefixes(const hc::ActiveAbTests& active) {
    std::vector<std::string> out;
    for (auto& e : active) out.push_back(e ? e->prefix : "");
    return out;
}
} // namespace

using AbTestsTest = ServiceFixture;

TEST_F(AbTestsTest, ExtractionRules) {
    struct Case {
        const char* name;
        std::vector<hc::AbTestEntry> table;
        std::vector<std::string> active;
        const char* exception; // nullptr: none
    };
    // A row is index, prefix, values: one value makes a fixed entry, several make a split test. In
    // the last case B has index 3, so the list has four places and 1 and 2 stay empty.
    const Case cases[] = {
        {"split test beats fixed ones in any order",
         {{0, "A", {"1"}}, {0, "B", {"1", "2"}}, {0, "C", {"3"}}},
         {"B"},
         nullptr},
        {"last fixed entry wins", {{0, "A", {"1"}}, {0, "C", {"3"}}}, {"C"}, nullptr},
        {"two split tests: the first keeps the index",
         {{1, "A", {"1", "2"}}, {1, "B", {"1", "2", "3"}}},
         {"", "A"},
         "AB Test Index Duplication: 1: A and B values:3"},
        {"index 100 disables every test",
         {{0, "A", {"1", "2"}}, {100, "B", {"1"}}},
         {},
         "AB Test index over 100. BUG!"},
        {"an empty place stays", {{0, "A", {"1"}}, {3, "B", {"1", "2"}}}, {"A", "", "", "B"}, nullptr},
    };
    for (const Case& c : cases) {
        // Without this, a message from an earlier case could satisfy the check of a later one.
        logs.clear();
        TableTests tests;
        tests.table = c.table;
        EXPECT_EQ(Prefixes(tests.CreateEntries()), c.active) << c.name;
        if (c.exception) { EXPECT_TRUE(Logged(engine::LogLevel::Exception, c.exception)) << c.name; }
    }
}

TEST_F(AbTestsTest, SetRejectsUnknownAndRepeatedPrefixes) {
    TableTests tests;
    tests.table = {{0, "A", {"1"}}, {0, "A", {"2"}}};
    auto active = tests.CreateEntries();
    EXPECT_EQ(tests.Entries().size(), 1u);
    EXPECT_EQ(active[0]->values, std::vector<std::string>{"1"});
    EXPECT_TRUE(Logged(engine::LogLevel::Exception, "'A' has already been added"));
}

TEST_F(AbTestsTest, ValueConversionRules) {
    using L = hc::AbTestValueList;
    EXPECT_TRUE(L::ToBool("ON", false));
    EXPECT_TRUE(L::ToBool("yes", true));
    EXPECT_FALSE(L::ToBool("off", true));
    EXPECT_TRUE(L::ToBool(std::nullopt, true));
    EXPECT_EQ(L::ToInt("24", 0), 24);
    EXPECT_EQ(L::ToInt(" -3 ", 0), -3);
    EXPECT_EQ(L::ToInt("2x", 7), 7);
    EXPECT_EQ(L::ToInt("", 7), 7);
    EXPECT_EQ(L::ToFloat("1.5", 0), 1.5f);

    // The list holds one text, for index 0, while this entry has index 1, so its lookups run past
    // the end and use the fallback.
    hc::AbTestEntry light{1, "Light", {"0", "31"}};
    L list(std::vector<std::string>{"LevelTable_43"});
    EXPECT_EQ(list.GetTestGroupIntValue(light), 0);         // the entry's first value
    EXPECT_EQ(list.GetTestGroupIntValue(&light, 99), 99);   // the given default
    EXPECT_EQ(list.GetTestGroupIntValue(nullptr, 5), 5);    // no entry
    EXPECT_FALSE(list.GetTestGroupRawValue(1).has_value()); // shorter list
    std::string value;
    EXPECT_FALSE(list.TryGetTestGroupStringValue(value, 0, "Level"));
    EXPECT_TRUE(list.TryGetTestGroupStringValue(value, 0, "LevelTable"));
    EXPECT_EQ(value, "43");
}

TEST_F(AbTestsTest, AssignmentIsDeterministicForASeedAndOverridesApplyForTheRunOnly) {
    std::vector<std::vector<std::string>> draws;
    // The wipe makes the second run draw again instead of loading the first run's values.
    for (int run = 0; run < 2; ++run) {
        Relaunch();
        engine::PlayerPrefs::DeleteAll();
        engine::Random::InitState(1234);
        FixtureTests tests;
        draws.push_back(Launch(tests)->CurrentSaveData().testGroupValues);
    }
    EXPECT_EQ(draws[0], draws[1]);

    // No wipe this time: the stored draw must survive the overrides.
    Relaunch();
    hc::AbTestOverrides::Set({{"Light", "31"}, {"Camera", "21"}, {"Table", "99"}});
    FixtureTests tests;
    hc::SystemService* service = Launch(tests);
    EXPECT_EQ(tests.LightVersion, 31);
    EXPECT_EQ(service->CurrentSaveData().testGroupValues, draws[0]); // stored values untouched
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "A/B test override for this run: test 1 = Light_31"));
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "--ab Camera=21: Camera is not an active A/B test"));
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "--ab Table=99: Table has the values 42, 43"));
    hc::AbTestOverrides::Set({});
}

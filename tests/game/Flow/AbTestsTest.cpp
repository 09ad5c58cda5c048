/*
 * Checks how the game's AB tests are listed, assigned and read back into typed fields. Two tests
 * use AbTests alone: CreateEntries builds the active list, then FetchAssigned turns strings such
 * as "LevelTable_43" into values. The last one launches the service with the same object and
 * compares the saved groups, the fields and the recorded analytics properties.
 */
#include <algorithm>

#include "game/Flow/AbTests.h"
#include "tests/framework/services/ServiceFixture.h"

using AbTestsTest = ServiceFixture;

namespace {
// An empty slot becomes an empty string, so later entries keep their index and a gap shows up in
// the comparison.
std::vector<std::string> Prefixes(const hc::ActiveAbTests& active) {
    std::vector<std::string> out;
    for (auto& e : active) out.push_back(e ? e->prefix : "");
    return out;
}
} // namespace

TEST_F(AbTestsTest, GameTableActivatesOneTestPerIndex) {
    AbTests tests;
    EXPECT_EQ(Prefixes(tests.CreateEntries()),
              (std::vector<std::string>{"LevelTable", "Light", "BaseVolume", "Vibration", "Sound", "Enemy"}));
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "[Active AB Tests]\n0\tLevelTable\n1\tLight\n2\tBaseVolume"));
}

TEST_F(AbTestsTest, FetchAssignedFallsBackToFirstValues) {
    AbTests tests;
    tests.CreateEntries();
    // Only index 0 has a value; the other tests must take their first one, such as 11 for Enemy
    // and 34 for Sound.
    tests.FetchAssigned(hc::AbTestValueList(std::vector<std::string>{"LevelTable_43"}));
    EXPECT_EQ(tests.LevelTableName, "43");
    EXPECT_EQ(tests.LightVersion, 0);
    EXPECT_EQ(tests.VibrationVersion, 0);
    EXPECT_EQ(tests.EnemyVersion, 11);
    EXPECT_EQ(tests.SoundVersion, 34);
    tests.FetchAssigned(hc::AbTestValueList(std::vector<std::string>{"LevelTable_42", "Light_31"}));
    EXPECT_EQ(tests.LightVersion, 31);
    EXPECT_EQ(tests.CameraVersion, 20); // index 1 holds a Light value
    EXPECT_EQ(tests.PhysicsFps, 0);
}

TEST_F(AbTestsTest, FirstLaunchStoresSixGroupsAndTheFixedTestsReadTheirValue) {
    AbTests tests;
    hc::SystemService* service = Launch(tests);
    Frames(10);
    const auto& values = service->CurrentSaveData().testGroupValues;
    const std::vector<std::string> prefixes = {"LevelTable_", "Light_", "BaseVolume_",
                                               "Vibration_",  "Sound_", "Enemy_"};
    ASSERT_EQ(values.size(), prefixes.size());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The part after the prefix is left open, as LevelTable may land on 42 or 43.
    for (size_t i = 0; i < prefixes.size(); ++i) EXPECT_EQ(values[i].rfind(prefixes[i], 0), 0u) << values[i];
    EXPECT_EQ(tests.CameraVersion, 20);
    EXPECT_EQ(tests.DeathConditionVersion, 8);
    EXPECT_EQ(tests.BaseVolume, 6);
    EXPECT_EQ(tests.SoundVersion, 34);
    EXPECT_TRUE(tests.LevelTableName == "42" || tests.LevelTableName == "43");
    auto properties = Column("SELECT name FROM analytics_user_properties ORDER BY id");
    EXPECT_EQ(properties, (std::vector<std::string>{"test_group_0", "test_group_1", "test_group_2", "test_group_3",
                                                    "test_group_4", "test_group_5"}));
}

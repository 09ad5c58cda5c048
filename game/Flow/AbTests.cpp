/*
 * Registers the game's A/B tests with their candidate values and copies the assigned values into
 * typed fields. A name string ties the steps together: Set turns it into an index through kTests,
 * and FetchAssigned finds the entry by the same string. The spelling therefore has to match in all
 * three places.
 */
#include "game/Flow/AbTests.h"

#include <utility>

namespace {
// Member names of AbTests::Test and their indices (Count is no test).
constexpr std::pair<const char*, AbTests::Test> kTests[] = {
    {"LevelTable", AbTests::Test::LevelTable},
    {"Camera", AbTests::Test::Camera},
    {"Light", AbTests::Test::Light},
    {"DeathCondition", AbTests::Test::DeathCondition},
    {"SettingsIcon", AbTests::Test::SettingsIcon},
    {"BaseVolume", AbTests::Test::BaseVolume},
    {"LevelIndexView", AbTests::Test::LevelIndexView},
    {"Vibration", AbTests::Test::Vibration},
    {"LevelComplete", AbTests::Test::LevelComplete},
    {"Sound", AbTests::Test::Sound},
    {"Enemy", AbTests::Test::Enemy},
    {"Count", AbTests::Test::Count},
};
} // namespace

// A name that is not in kTests still reaches the base class, but with an empty index.
void AbTests::Set(const std::string& prefix, std::vector<std::string> values) {
    std::optional<int> index;
    for (auto& [name, test] : kTests)
        if (prefix == name) index = static_cast<int>(test);
    AbTestsBase::Set(prefix, std::move(values), index);
}

void AbTests::OnCreateEntries() {
    Set("LevelTable", {"42", "43"});
    Set("Camera", {"20"});
    Set("Light", {"0", "31"});
    Set("DeathCondition", {"8"});
    Set("SettingsIcon", {"29"});
    Set("BaseVolume", {"6"});
    Set("LevelIndexView", {"0"});
    Set("Vibration", {"0", "24"});
    Set("LevelComplete", {"8"});
    Set("Sound", {"34"});
    Set("Enemy", {"11", "12"});
}

// Overwrites every field that has a test. A test without an entry gives an empty string or 0, so
// an earlier value does not survive a fetch.
void AbTests::FetchAssigned(const Pelmo::HyperCasual::AbTestValueList& values) {
    auto str = [&](const char* prefix) {
        const auto* e = Find(prefix);
        return e ? values.GetTestGroupStringValue(*e) : std::string();
    };
    auto num = [&](const char* prefix) {
        const auto* e = Find(prefix);
        return e ? values.GetTestGroupIntValue(*e) : 0;
    };
    LevelTableName = str("LevelTable");
    CameraVersion = num("Camera");
    LightVersion = num("Light");
    DeathConditionVersion = num("DeathCondition");
    SettingsIconVersion = num("SettingsIcon");
    BaseVolume = num("BaseVolume");
    LevelIndexViewVersion = num("LevelIndexView");
    VibrationVersion = num("Vibration");
    LevelCompleteVersion = num("LevelComplete");
    SoundVersion = num("Sound");
    EnemyVersion = num("Enemy");
}

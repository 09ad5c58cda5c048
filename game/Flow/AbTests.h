// The game's A/B tests and the typed settings they select.
#pragma once

#include <string>

#include "framework/services/abtest/AbTestsBase.h"

class AbTests : public Pelmo::HyperCasual::AbTestsBase {
public:
    // Test indices. Several tests share an index; only one of them is split at a time.
    enum class Test {
        LevelTable = 0,
        Camera = 1,
        Light = 1,
        DeathCondition = 2,
        SettingsIcon = 2,
        BaseVolume = 2,
        LevelIndexView = 3,
        Vibration = 3,
        LevelComplete = 4,
        Sound = 4,
        Enemy = 5,
        Count = 6,
    };

    std::string LevelTableName;
    int CameraVersion = 0;
    int LightVersion = 0;
    int DeathConditionVersion = 0;
    int SettingsIconVersion = 0;
    int BaseVolume = 0;
    int LevelIndexViewVersion = 0;
    int VibrationVersion = 0;
    int LevelCompleteVersion = 0;
    int SoundVersion = 0;
    int EnemyVersion = 0;
    int PhysicsFps = 0; // no test sets it

    void FetchAssigned(const Pelmo::HyperCasual::AbTestValueList& values) override;

protected:
    void OnCreateEntries() override;

private:
    // Adds a test by its member name of Test.
    void Set(const std::string& prefix, std::vector<std::string> values);
};

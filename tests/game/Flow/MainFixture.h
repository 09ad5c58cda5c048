// The game scene as it ships, started headless on a scratch data folder with a level table of the test's
// own whose levels are scripted FakeLevels; helpers to run frames and read the log and the analytics record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/JsonRecord.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/GraphicsSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Database.h"
#include "engine/storage/PlayerPrefs.h"
#include "framework/services/SystemService.h"
#include "framework/services/abtest/AbTestOverrides.h"
#include "game/Flow/Main.h"
#include "tests/game/Flow/FakeLevel.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

class MainFixture : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoots = engine::Resources::Roots();
        engine::Resources::ClearCache();
        // The shipped content (three levels above this file) under the test's own.
        engine::Resources::SetRoots(
            {dir.path() + "/content", (std::filesystem::path(__FILE__).parent_path() / "../../../content").string()});
        engine::DataPaths::SetDataDir(dir.path() + "/data");
        engine::Time::Driver::Reset();
        engine::Random::InitState(11);
        engine::GraphicsSettings::Install(nullptr);
        Pelmo::HyperCasual::AbTestOverrides::Set({{"LevelTable", "42"}});
        ASSERT_TRUE(engine::PlayerPrefs::Open(dir.path() + "/data"));
    }
    void TearDown() override {
        engine::SceneManager::Reset();
        engine::RoutineScheduler::Clear();
        engine::PlayerPrefs::Close();
        engine::DataPaths::SetDataDir("");
        Pelmo::HyperCasual::AbTestOverrides::Set({});
        engine::Resources::ClearCache();
        engine::Resources::SetRoots(oldRoots);
    }

    // Table "42" with `extra` keys (a JSON fragment without braces) and `levels` scripted levels.
    void WriteTable(const std::string& extra = "", int levels = 3) {
        std::string names;
        for (int i = 0; i < levels; ++i) {
            names += (i ? ", " : "") + std::string("\"L") + std::to_string(i) + "\"";
            dir.Write("content/Levels/Test/L" + std::to_string(i) + ".json",
                      "{ \"name\": \"L" + std::to_string(i) + "\", \"components\": [ { \"type\": \"FakeLevel\" } ] }");
        }
        // The table's characters have templates of their own; the scripted levels never start them.
        for (const char* man : {"ManA", "ManB"})
            dir.Write(std::string("content/Men/") + man + ".json",
                      std::string("{ \"name\": \"") + man + "\", \"components\": [ { \"type\": \"ManDefault\" } ] }");
        dir.Write("content/LevelTables/42.json",
                  "{ \"rootPath\": \"Test\", \"levelNames\": [" + names +
                      "], \"men\": [ { \"name\": \"ManA\", \"price\": 0 }, { \"name\": \"ManB\", \"price\": 500 } ]" +
                      (extra.empty() ? "" : ", " + extra) + " }");
    }
    // Stores the game's record as a previous run would have left it.
    static void StoreSaveData(const std::string& userDataJson) {
        Pelmo::HyperCasual::SystemService::SaveData record;
        record.userData = userDataJson;
        engine::PlayerPrefs::SetString(Pelmo::HyperCasual::SystemService::kSaveKey, engine::ToJsonText(record));
        engine::PlayerPrefs::Save();
    }

    Main* Launch() {
        engine::SceneManager::LoadScene("Scenes/Game", false);
        Frames(2);
        for (engine::GameObject* go : engine::SceneManager::GetActiveScene()->GetRootGameObjects())
            if (Main* m = go->GetComponent<Main>()) return main = m;
        return nullptr;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::App::Frame(1.0 / 60.0);
    }
    // Runs frames until `done` holds, at most `limit` frames; false when it never did.
    template <class F> static bool FramesUntil(F done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            engine::App::Frame(1.0 / 60.0);
        }
        return done();
    }
    FakeLevel* Level() const { return main ? dynamic_cast<FakeLevel*>(main->CurrentLevel()) : nullptr; }
    SaveData Stored() const {
        Pelmo::HyperCasual::SystemService::SaveData record;
        engine::FromJsonText(engine::PlayerPrefs::GetString(Pelmo::HyperCasual::SystemService::kSaveKey), record);
        SaveData data;
        if (!record.userData.empty()) engine::FromJsonText(record.userData, data);
        return data;
    }
    bool Logged(engine::LogLevel level, const std::string& text) const {
        return std::any_of(log.lines.begin(), log.lines.end(),
                           [&](const auto& l) { return l.level == level && l.message == text; });
    }
    static std::vector<std::string> AnalyticsEvents() {
        std::vector<std::string> out;
        try {
            engine::Statement st =
                engine::PlayerPrefs::Database()->Prepare("SELECT name FROM analytics_events ORDER BY id");
            while (st.Step()) out.push_back(st.Text(0));
        } catch (const engine::DatabaseError&) {}
        return out;
    }
    // Levels loaded so far (a replay may reuse the old level's address, so count the loads).
    int Loads() const {
        return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(),
                                              [](const auto& l) { return l.message.rfind("Load Level: ", 0) == 0; }));
    }
    bool NextLevelLoaded(int loadsBefore, int limit = 600) {
        return FramesUntil([&] { return Loads() > loadsBefore; }, limit);
    }
    static int CountOf(const std::vector<std::string>& v, const std::string& s) {
        return static_cast<int>(std::count(v.begin(), v.end(), s));
    }

    TempDir dir;
    LogCapture log;
    Main* main = nullptr;

private:
    std::vector<std::string> oldRoots;
};

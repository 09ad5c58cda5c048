// A fresh data folder with the key-value store open, a scene, a virtual clock and a log recorder; helpers to
// launch the service hub as the game does and to read back what the local back ends recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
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
#include "framework/services/analytics/CpiTestKit.h"

namespace hc = Pelmo::HyperCasual;

// A small test set: a split test at 0, a split test and a fixed one sharing 1, a fixed one at 2.
class FixtureTests : public hc::AbTestsBase {
public:
    int LightVersion = 0;
    int VolumeVersion = 0;
    void FetchAssigned(const hc::AbTestValueList& values) override {
        LightVersion = values.GetTestGroupIntValue(*Find("Light"));
        VolumeVersion = values.GetTestGroupIntValue(*Find("Volume"));
    }

protected:
    void OnCreateEntries() override {
        Set("Table", {"42", "43"}, 0);
        Set("Camera", {"20"}, 1);
        Set("Light", {"0", "31"}, 1);
        Set("Volume", {"6"}, 2);
    }
};

class ServiceFixture : public ::testing::Test {
protected:
    std::string dir;
    std::vector<std::pair<engine::LogLevel, std::string>> logs;
    int listener = 0;

    void SetUp() override {
        dir = (std::filesystem::temp_directory_path() /
               ("hp_services_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                  .string();
        std::filesystem::remove_all(dir);
        engine::DataPaths::SetDataDir(dir);
        engine::Log::SetStderrEnabled(false);
        listener = engine::Log::AddListener(
            [this](engine::LogLevel l, const std::string& m, const std::string&) { logs.emplace_back(l, m); });
        engine::Time::Driver::Reset();
        engine::Random::InitState(7);
        engine::GraphicsSettings::Install(nullptr);
        hc::AbTestOverrides::Set({});
        OpenStore();
        engine::SceneManager::CreateScene("Game");
    }

    void TearDown() override {
        CloseRun();
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::DeleteAll();
        engine::Log::RemoveListener(listener);
        engine::Log::SetStderrEnabled(true);
        engine::DataPaths::SetDataDir("");
        std::filesystem::remove_all(dir);
    }

    void OpenStore() { ASSERT_TRUE(engine::PlayerPrefs::Open(dir)); }

    // Ends a run as the app does at exit: scene objects and routines go. Relaunch also closes the store and
    // opens it again, so the next run reads what is on disk.
    void CloseRun() {
        engine::SceneManager::Reset();
        engine::RoutineScheduler::Clear();
    }
    void Relaunch() {
        CloseRun();
        engine::PlayerPrefs::Close();
        OpenStore();
        engine::SceneManager::CreateScene("Game");
    }

    // Start-up as the game runs it: the test kit, the game's tests, then the hub.
    static hc::SystemService* Launch(hc::AbTestsBase& tests) {
        hc::CpiTestKit* kit = hc::CpiTestKit::FindOrCreate();
        auto* service = engine::GameObject::Create("SystemService")->AddComponent<hc::SystemService>();
        service->ManualStart(kit, tests.CreateEntries());
        tests.FetchAssigned(service->GetAbTestValueList());
        return service;
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::App::Frame(1.0 / 60.0);
    }

    bool Logged(engine::LogLevel level, const std::string& text) const {
        for (auto& [l, m] : logs)
            if (l == level && m.find(text) != std::string::npos) return true;
        return false;
    }

    // Rows of a query with one text column.
    static std::vector<std::string> Column(const std::string& sql, const std::string& bind = {}) {
        std::vector<std::string> out;
        engine::Database* db = engine::PlayerPrefs::Database();
        if (!db) return out;
        try {
            engine::Statement st = db->Prepare(sql);
            if (!bind.empty()) st.Bind(1, bind);
            while (st.Step()) out.push_back(st.IsNull(0) ? "<null>" : st.Text(0));
        } catch (const engine::DatabaseError&) {} // the table does not exist yet
        return out;
    }
    static std::vector<std::string> AnalyticsEvents() {
        return Column("SELECT name FROM analytics_events ORDER BY id");
    }
    // "name=value" of every parameter of the recorded analytics events called `event`, in order.
    static std::vector<std::string> AnalyticsParams(const std::string& event) {
        return Column("SELECT p.name || '=' || p.value FROM analytics_event_params p JOIN analytics_events e ON "
                      "e.id = p.event_id WHERE e.name = ? ORDER BY e.id, p.position",
                      event);
    }
    static std::vector<std::string> AttributionParams(const std::string& eventName) {
        return Column("SELECT p.key || '=' || p.value FROM attribution_event_params p WHERE p.event_id IN (SELECT "
                      "event_id FROM attribution_event_params WHERE key = 'event_name' AND value = ?) ORDER BY "
                      "p.event_id, p.position",
                      eventName);
    }
};

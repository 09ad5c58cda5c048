// The shipped overlay scene loaded beside an empty game scene, with the shipped offer screen on top of it
// showing a copy of the default man; a scratch data folder, a level table of the test's own, and helpers
// that step the overlay the way the game does (physics steps, then the frame).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/app/App.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "engine/storage/PlayerPrefs.h"
#include "framework/input/PointerState.h"
#include "framework/services/SystemService.h"
#include "game/Flow/LevelTable.h"
#include "game/Flow/SaveData.h"
#include "game/Men/Man.h"
#include "game/Overlay/OfferScene21.h"
#include "game/Overlay/OverlayScene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

class OverlayFixture : public ::testing::Test {
protected:
    static std::string ContentRoot() {
        return (std::filesystem::path(__FILE__).parent_path() / "../../../content").string();
    }

    void SetUp() override {
        oldRoots = engine::Resources::Roots();
        engine::Resources::ClearCache();
        engine::Resources::SetRoots({dir.path() + "/content", ContentRoot()});
        engine::DataPaths::SetDataDir(dir.path() + "/data");
        engine::Time::Driver::Reset();
        engine::Random::InitState(3);
        engine::Time::setFixedDeltaTime(1.0f / 240); // the game's physics rate
        engine::Screen::SetSize(540, 960);
        ASSERT_TRUE(engine::PlayerPrefs::Open(dir.path() + "/data"));
        // The figure on offer: the default man under another name.
        std::ifstream in(ContentRoot() + "/Men/ManDefault.json");
        std::stringstream man;
        man << in.rdbuf();
        dir.Write("content/Men/ManOffered.json", man.str());
        dir.Write("content/LevelTables/Overlay.json",
                  R"({ "rootPath": "", "levelNames": ["Level01"], "moneyVisible": true, "baseValue": 100,
                       "rewardedValue": 3, "men": [ { "name": "ManDefault", "price": 0 },
                                                     { "name": "ManOffered", "price": 500 } ] })");
        table = LevelTable::Load("Overlay");
        ASSERT_TRUE(table);
        game = engine::SceneManager::CreateScene("Game");
        engine::GameObject* services = engine::GameObject::Create("Services", game);
        systemService = services->AddComponent<Pelmo::HyperCasual::SystemService>();
        saveData.UnlockMan("ManDefault");
        saveData.UnveilMan("ManOffered");
    }
    void TearDown() override {
        engine::SceneManager::Reset();
        engine::RoutineScheduler::Clear();
        engine::PlayerPrefs::Close();
        engine::DataPaths::SetDataDir("");
        engine::Resources::ClearCache();
        engine::Resources::SetRoots(oldRoots);
    }

    OverlayScene* LoadOverlay() {
        engine::StartRoutine(nullptr, MultiPhysicsScene::CoLoad<OverlayScene>("OverlayScene", loaded));
        for (int i = 0; i < 5 && !loaded.value; ++i) engine::App::Frame(1.0 / 60.0);
        return loaded.value.get();
    }

    // Loads the overlay, opens the offer screen for "ManOffered" and runs until it has opened.
    OfferScene21* OpenOffer(double money) {
        saveData.AddMoney(money);
        overlay = LoadOverlay();
        if (!overlay) return nullptr;
        engine::GameObject* source = engine::Resources::LoadTemplate("OfferScenes/OfferScene21");
        offer = engine::Instantiate(source->GetComponent<OfferScene21>(), overlay->transform());
        offer->ManualStart("ManOffered", false, false);
        overlay->Show(true);
        overlay->SetPhysicsTimeScale(1);
        shown =
            engine::StartRoutine(nullptr, overlay->CoShow(offer, nullptr, saveData, *table, *systemService, 0, true));
        return offer;
    }

    // One frame as the game runs it while a screen is open: the physics steps of the frame, then the frame.
    void Frame(float dt = 1.0f / 60) {
        const float step = engine::Time::fixedDeltaTime();
        stepCarry += dt;
        while (stepCarry >= step) {
            stepCarry -= step;
            if (overlay->HasContents()) overlay->ManualFixedUpdate(step);
        }
        if (overlay->HasContents()) overlay->ManualUpdate(dt, false, pointers, *systemService, saveData, *table);
        engine::App::Frame(dt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Screen point of a world point through the overlay camera.
    engine::Vector2 ScreenOf(const engine::Vector3& world) const {
        const engine::Vector3 p = overlay->camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    // A pointer pressed at `from`, moved to `to` over a few frames and released there.
    void Gesture(int id, engine::Vector2 from, engine::Vector2 to, int frames = 6) {
        pointers.OnDown(id, from);
        Frame();
        auto& p = pointers.GetPointer(id);
        for (int i = 1; i <= frames; ++i) {
            p.prevScreenPosition = p.screenPosition;
            p.screenPosition = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
            Frame();
        }
        pointers.OnUp(id);
        Frame();
    }

    TempDir dir;
    LogCapture log;
    std::unique_ptr<LevelTable> table;
    SaveData saveData;
    engine::Scene* game = nullptr;
    Pelmo::HyperCasual::SystemService* systemService = nullptr;
    MultiPhysicsScene::LoadResult<OverlayScene> loaded;
    OverlayScene* overlay = nullptr;
    OfferScene21* offer = nullptr;
    engine::RoutineHandle shown;
    Pelmo::PointerState pointers;
    float stepCarry = 0;

private:
    std::vector<std::string> oldRoots;
};

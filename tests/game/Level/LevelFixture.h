// A level from a course template in a fresh scene, started with the stand-in character, stepped the way
// the game loop steps it: physics step (level, then physics), then frame (level, then the end of frame).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "framework/services/haptics/IVibrator.h"
#include "game/Level/Enemy.h"
#include "game/Level/Level.h"
#include "tests/game/Level/TestMan.h"
#include "tests/support/LogCapture.h"

// Counts the vibrations it is asked for.
class CountingVibrator final : public Pelmo::HyperCasual::IVibrator {
public:
    int weak = 0, strong = 0;
    bool HasVibrator() const override { return true; }
    // Support and permission are always reported, so a count of zero comes from the level's own
    // rule and not from the device.
    bool VibrationEnabled() const override { return true; }
    void SetEnableVibration(bool) override {}
    void VibrateWeak() override { ++weak; }
    void VibrateStrong() override { ++strong; }
};

// The rule versions Start passes on to the level; a test changes the one it is about and leaves
// the others at these defaults. The enemy version is passed even when withEnemy is false.
struct LevelVersions {
    int deathCondition = 6;
    int levelComplete = 7;
    int enemy = 0;
    int sound = 21;
    int vibration = 24;
    bool withEnemy = false;
};

class LevelFixture : public ::testing::Test {
protected:
    // Four of these steps make up one 1/60 second frame.
    static constexpr float kStep = 1.0f / 240;

    void SetUp() override {
        engine::SceneManager::Reset();
        // The old roots are kept before they are replaced, as is the time step below, so that
        // TearDown can put both back for later tests.
        savedRoots_ = engine::Resources::Roots();
        const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
        engine::Resources::SetRoots({(here / "content").string(), (here / "../../../content").string()});
        scene = engine::SceneManager::CreateScene("Game");
        engine::SceneManager::SetActiveScene(scene);
        // A fixed seed makes the random draws repeat from run to run.
        engine::Random::InitState(7);
        // The game's physics rate, whatever an earlier test left: the skater's wheels spin up by it.
        savedFixedDeltaTime_ = engine::Time::fixedDeltaTime();
        engine::Time::setFixedDeltaTime(kStep);
    }
    void TearDown() override {
        engine::Time::setFixedDeltaTime(savedFixedDeltaTime_);
        // The scene goes first, while the templates and resources its objects were made from are
        // still held.
        engine::SceneManager::Reset();
        engine::ClearTemplates();
        engine::Resources::ClearCache();
        engine::Resources::SetRoots(savedRoots_);
    }

    // The level comes back not yet started, so a test can place objects in it or choose its own
    // arguments before calling ManualStart.
    Level* Load(const std::string& name) {
        engine::GameObject* go = engine::Instantiate(engine::Resources::LoadTemplate("Levels/" + name));
        return go->GetComponent<Level>();
    }
    Level* Start(const std::string& name, const LevelVersions& v = {}, const std::string& manName = "TestMan") {
        Level* level = Load(name);
        Enemy* enemyTemplate =
            v.withEnemy ? engine::Resources::LoadTemplate("Enemies/TestEnemy")->GetComponent<Enemy>() : nullptr;
        level->ManualStart(nullptr, manName, std::nullopt, v.deathCondition, v.levelComplete, enemyTemplate,
                           v.withEnemy ? "TestMan" : "", v.enemy, v.sound, &vibrator, v.vibration);
        return level;
    }
    // The level acts before the simulation, so the forces and velocities it sets count in the same
    // step.
    void FixedStep(Level* level) {
        level->ManualFixedUpdate(kStep, pointer, 0.5f);
        engine::PhysicsScene::Of(scene).Simulate(kStep);
    }
    // No physics runs here, and the level gets no camera. Destroyed objects are really removed at
    // the end, so pointers to them must not be used after this call.
    void Frame(Level* level, float dt = 1.0f / 60) {
        level->ManualUpdate(dt, nullptr);
        engine::SceneManager::ProcessDestroyed();
    }
    // The cast is unchecked: it holds just for levels started with a TestMan character. An absent
    // holder or character gives null.
    static TestMan* ManOf(const IPlayer* holder) { return holder ? static_cast<TestMan*>(holder->Man()) : nullptr; }

    LogCapture log;
    CountingVibrator vibrator;
    Pelmo::PointerState pointer;
    engine::Scene* scene = nullptr;

private:
    std::vector<std::string> savedRoots_;
    float savedFixedDeltaTime_ = 0;
};

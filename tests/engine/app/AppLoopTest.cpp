/*
 * Drives the application loop by hand with chosen frame times and checks what a probe component
 * recorded. One test covers the number of fixed steps, the frame time limit and the time scale;
 * the other covers exceptions thrown by a component. Scene and time state is global, so the
 * fixture resets it both before and after each test.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Counts steps and frames, and writes a letter for Start and for LateUpdate, so the trace shows
// their order. Fixed steps and updates leave no letter.
class Root : public Component {
    HP_COMPONENT(Root)
public:
    std::string trace;
    int steps = 0, frames = 0;
    bool throwInUpdate = false;
    void Start() override { trace += "S"; }
    void FixedUpdate() override {
        ++steps;
        EXPECT_TRUE(Time::inFixedTimeStep());
        // Inside a fixed step, the general delta time has to report the step length.
        EXPECT_FLOAT_EQ(Time::deltaTime(), Time::fixedDeltaTime());
    }
    void Update() override {
        ++frames;
        if (throwInUpdate) throw std::runtime_error("boom");
    }
    void LateUpdate() override { trace += "L"; }
};

class AppLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Reset();
        Time::Driver::Reset();
        SceneManager::SetActiveScene(SceneManager::CreateScene("Test"));
        root = GameObject::Create("Main")->AddComponent<Root>();
        root->setEngineDriven(true);
        // Makes a frame of 1/60 s worth exactly four steps.
        Time::setFixedDeltaTime(1.0f / 240.0f);
    }
    void TearDown() override {
        SceneManager::Reset();
        Time::Driver::Reset();
    }
    Root* root = nullptr;
};

TEST_F(AppLoopTest, FixedStepsPerFrameAndTheFrameTimeLimit) {
    for (int i = 0; i < 60; ++i) App::Frame(1.0 / 60.0);
    // 60 frames of four steps each.
    EXPECT_EQ(root->steps, 240);
    EXPECT_EQ(root->frames, 60);
    EXPECT_EQ(root->trace.substr(0, 2), "SL"); // started once, before the first step
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_NEAR(Time::time(), 1.0, 1e-5);

    Time::setMaximumDeltaTime(0.1f);
    App::Frame(2.0); // a hitch: game time moves by the limit only
    // The limit of 0.1 s holds 24 steps of 1/240 s.
    EXPECT_EQ(root->steps, 240 + 24);
    EXPECT_NEAR(Time::time(), 1.1, 1e-5);
    // Real time ignores the limit: one second from the first loop plus the full two of the hitch.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 3.0, 1e-5);

    Time::setTimeScale(0.5f);
    App::Frame(1.0 / 60.0);
    // Half speed turns 1/60 s into 1/120 s of game time, which is two steps.
    EXPECT_EQ(root->steps, 240 + 24 + 2);
    Time::setTimeScale(1.0f);
}

TEST_F(AppLoopTest, AnExceptionInAnEntryPointIsLoggedAndTheLoopGoesOn) {
    int exceptions = 0;
    int id = Log::AddListener([&](LogLevel level, const std::string&, const std::string&) {
        if (level == LogLevel::Exception) ++exceptions;
    });
    // Keeps the expected exceptions out of the test output.
    Log::SetStderrEnabled(false);
    root->throwInUpdate = true;
    App::Frame(1.0 / 60.0);
    App::Frame(1.0 / 60.0);
    Log::SetStderrEnabled(true);
    // The listener holds a reference to a local counter, so it must be removed before the test
    // returns.
    Log::RemoveListener(id);
    // One per frame; the second shows that the component is still updated after it has thrown.
    EXPECT_EQ(exceptions, 2);
    EXPECT_EQ(root->trace, "SLL"); // later work of the frame still ran
}

} // namespace
} // namespace engine

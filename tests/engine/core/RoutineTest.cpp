/*
 * Checks when coroutines resume, stop and fail as the app loop runs frames. Each routine belongs
 * to a component and writes letters into a shared log, while the fixture adds a bar after each
 * frame. The joined log thus shows which frame a step ran in and in what order. Scheduler, clock
 * and scenes are process-wide state and are reset before each test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// A component with no behaviour of its own; routines need an owner whose life bounds theirs.
class Owner : public Component {
    HP_COMPONENT(Owner)
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Reset();
        RoutineScheduler::Clear();
        Time::Driver::Reset();
        SceneManager::SetActiveScene(SceneManager::CreateScene("Test"));
        owner = GameObject::Create("Owner")->AddComponent<Owner>();
    }
    void TearDown() override {
        // Routines go first, while the owner and the log they refer to still exist.
        RoutineScheduler::Clear();
        SceneManager::Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // A frame is 0.1 s, which the expected logs count on.
            App::Frame(0.1);
            log.push_back("|");
        }
    }
    std::string Joined() const {
        std::string s;
        for (auto& e : log) s += e;
        return s;
    }
    Owner* owner = nullptr;
    std::vector<std::string> log;
};

TEST_F(RoutineTest, WaitsResumeInOrderAcrossFrames) {
    auto child = [this]() -> Routine {
        log.push_back("c");
        co_await NextFrame();
        log.push_back("C");
    };
    // A lambda coroutine reads its captures through the closure object, so the closure has to be a
    // named local that outlives the last resume.
    auto main = [this, child]() -> Routine {
        log.push_back("a");
        co_await NextFrame();
        log.push_back("b");
        co_await child();
        log.push_back("d");
        co_await WaitForSeconds(0.25f); // three frames of 0.1 s
        log.push_back("e");
    };
    StartRoutine(owner, main());
    EXPECT_EQ(Joined(), "a"); // runs to its first wait at once
    Frames(6);
    // Frame 1 runs b and starts the child at once (c). Frame 2 ends the child (C) and resumes the
    // parent in the same frame (d). The 0.25 s wait is not over after 0.1 or 0.2 s, so e comes in
    // frame 5.
    EXPECT_EQ(Joined(), "abc|Cd|||e||");
}

TEST_F(RoutineTest, WaitUntilAndStop) {
    bool go = false;
    auto r = [&]() -> Routine {
        co_await WaitUntil([&] { return go; });
        log.push_back("x");
    };
    // The condition is false at the start, so the first two frames log nothing but their bars.
    RoutineHandle h = StartRoutine(owner, r());
    Frames(2);
    go = true;
    Frames(1);
    EXPECT_EQ(Joined(), "||x|");
    EXPECT_FALSE(h.running());

    go = false;
    RoutineHandle stopped = StartRoutine(owner, r());
    stopped.Stop();
    Frames(1);
    EXPECT_EQ(Joined(), "||x||");
}

TEST_F(RoutineTest, DiesWithItsOwner) {
    auto r = [this]() -> Routine {
        for (;;) {
            co_await NextFrame();
            log.push_back("r");
        }
    };
    RoutineHandle h = StartRoutine(owner, r());
    Frames(1);
    Destroy(owner->gameObject()); // takes effect at the end of the next frame
    Frames(3);
    // The routine still runs in the frame after Destroy, since the object is removed at the end of
    // that frame; the two last frames stay empty.
    EXPECT_EQ(Joined(), "r|r|||");
    EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, ExceptionIsLoggedAndTheLoopGoesOn) {
    std::vector<std::string> exceptions;
    // The listener keeps only exceptions, so other log lines do not disturb the count below.
    int id = Log::AddListener([&](LogLevel level, const std::string& m, const std::string&) {
        if (level == LogLevel::Exception) exceptions.push_back(m);
    });
    Log::SetStderrEnabled(false);
    auto bad = []() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("limb lost");
    };
    auto parent = [this, bad]() -> Routine {
        co_await bad();
        log.push_back("after"); // the awaiting routine ends with its child
    };
    auto good = [this]() -> Routine {
        co_await NextFrame();
        co_await NextFrame();
        log.push_back("good");
    };
    StartRoutine(owner, parent());
    StartRoutine(owner, good());
    Frames(3);
    Log::SetStderrEnabled(true);
    // The listener refers to the local vector and must be gone before that vector is.
    Log::RemoveListener(id);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("limb lost"), std::string::npos);
    // The throw in frame 1 leaves no "after", and the unrelated routine still finishes in frame 2.
    EXPECT_EQ(Joined(), "|good||");
}

} // namespace
} // namespace engine

// A level stepped like the game steps it: reaching the goal clears it with the flash, a dead character ends
// it, the holders pass the pointers and the road frame on, and the worker pool lives as long as the level.
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "engine/platform/Application.h"
#include "game/Level/Goal.h"
#include "game/Level/Player.h"
#include "tests/game/Level/LevelFixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

// The ids of this process's threads.
std::set<std::string> Threads() {
    // Linux lists one directory per thread here, named by its id.
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(task.path().filename().string());
    return ids;
}

// The threads in `now` that were not in `before`; other threads of the test run may end meanwhile.
size_t NewThreads(const std::set<std::string>& before, const std::set<std::string>& now) {
    size_t n = 0;
    // With {10, 11} before and {11, 12, 13} now the result is 2; the vanished 10 does not lower
    // it.
    for (const std::string& id : now) n += before.count(id) == 0;
    return n;
}

TEST_F(LevelFixture, ReachingTheGoalClearsTheLevelAndFlashesTheGoal) {
    Level* level = Start("Level01");
    Goal* goal = level->Goal();
    const Vector3 top = goal->transform()->position() + Vector3(0, 2, 0);
    // The character starts two units above the goal and has to come down on it within 240 steps,
    // one second.
    level->Player()->Warp(top, Quaternion::identity());
    for (int i = 0; i < 240 && !level->End(); ++i) {
        FixedStep(level);
        // A frame follows every fourth step. The loop ends right after the frame that ended the
        // level, so the flash has decayed once by then, from 4 to 3.8.
        if (i % 4 == 3) Frame(level);
    }
    EXPECT_TRUE(level->Player()->Goaled());
    EXPECT_TRUE(level->End());
    EXPECT_TRUE(level->Cleared());
    // Level-complete version 7 flashes to 4, then decays at 3 per second.
    EXPECT_NEAR(goal->Flash(), 4 * (1 - 3.0f / 60), 1e-4f);
    EXPECT_NEAR(goal->AnimatingMaterial()->GetColor("_EmissionColor").r, goal->Flash(), 1e-6f);
    // Two more seconds of frames let the flash die away and must not reopen the level.
    for (int i = 0; i < 120; ++i) Frame(level);
    EXPECT_LT(goal->Flash(), 0.01f);
    EXPECT_TRUE(level->End()) << "an ended level stays ended";
}

TEST_F(LevelFixture, GoalFlashPerLevelCompleteVersion) {
    struct Case {
        int version;
        float afterOnGoal, afterTenthSecond;
    };
    // Version 7 jumps to 4 and keeps 70 percent after a tenth of a second, 2.8; version 8 jumps to
    // 1 and keeps 60 percent. The neighbours 6 and 9 do not flash.
    const Case cases[] = {{7, 4, 4 * 0.7f}, {8, 1, 1 * 0.6f}, {6, 0, 0}, {9, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Level* level = Start("Level01");
        Goal* goal = level->Goal();
        goal->OnGoal(c.version);
        EXPECT_FLOAT_EQ(goal->Flash(), c.afterOnGoal);
        goal->ManualUpdate(0.1f);
        EXPECT_NEAR(goal->Flash(), c.afterTenthSecond, 1e-5f);
        // The level is removed at once, so that the next case does not start beside it.
        engine::DestroyImmediate(level->gameObject());
    }
}

TEST_F(LevelFixture, TheGoalFlashesItsOwnMaterialCopy) {
    Level* level = Start("Level01");
    Goal* goal = level->Goal();
    const auto authored = engine::Resources::Load<engine::Material>("Materials/Goal");
    ASSERT_NE(goal->AnimatingMaterial(), nullptr);
    // The pointers are compared, not the contents: animating the authored material would carry the
    // glow over to whatever else uses it.
    EXPECT_NE(goal->AnimatingMaterial(), authored);
    // The renderer has to hold the copy, or the animated colour would not be seen.
    EXPECT_EQ(goal->renderer->sharedMaterials().front(), goal->AnimatingMaterial());
    goal->OnGoal(7);
    goal->ManualUpdate(0.1f);
    EXPECT_EQ(authored->GetColor("_EmissionColor").r, 0);
}

TEST_F(LevelFixture, ForceClearAndDeathEndTheLevel) {
    Level* cleared = Start("Level01");
    cleared->ForceClear();
    // No frame is run in between: a forced clear counts at once, unlike the death below.
    EXPECT_TRUE(cleared->End());
    EXPECT_TRUE(cleared->Cleared());

    Level* failed = Start("Level02");
    failed->Player()->Die(Man::CauseOfDeath::Crash);
    FixedStep(failed);
    EXPECT_FALSE(failed->End()) << "the end is decided in the frame";
    Frame(failed);
    EXPECT_TRUE(failed->End());
    EXPECT_FALSE(failed->Cleared());
}

TEST_F(LevelFixture, PlayerHandsThePointersAndTheRoadFrameToItsCharacter) {
    Level* level = Start("Level01");
    TestMan* man = ManOf(level->Player());
    pointer.OnDown(1, {100, 100});
    pointer.OnDown(2, {300, 100});
    // One finger moves by (60, 40) and the other by (-20, 0), so the sum points right, and a
    // character given just one finger's movement would not match it.
    pointer.GetPointer(1).screenPosition = {160, 140};
    pointer.GetPointer(2).screenPosition = {280, 100};
    const engine::Vector2 sum = pointer.DownNormalizedPointerDeltaSum();
    ASSERT_GT(sum.x, 0);
    FixedStep(level);
    EXPECT_TRUE(man->pointerDown);
    EXPECT_FLOAT_EQ(man->deltaRight, sum.x);
    EXPECT_FLOAT_EQ(man->deltaUp, sum.y);
    EXPECT_FLOAT_EQ(man->tiltMultiplier, 1);

    // After the step the road frame is the terrain's at the character's centre.
    const RouteTerrain* t = level->terrain.get();
    const Vector3 center = man->CenterPosition();
    const float s = t->GetParameterizedPosition(center);
    EXPECT_EQ(level->RoadCenter(), t->GetRoadCenter(s));
    EXPECT_FLOAT_EQ(level->Progress(), t->GetProgress(s));
    EXPECT_FLOAT_EQ(level->RoadWidth(), t->GetRoadWidth(s));
    // The dot product of two equal unit quaternions is 1, which allows for rounding better than
    // comparing components.
    EXPECT_NEAR(Quaternion::Dot(level->RoadPose(), t->CalcInterpolatedPose(center, s)), 1, 1e-6f);
}

TEST_F(LevelFixture, ChangingTheCharacterKeepsItsPlaceTwoUnitsHigherFacingAlongTheRoad) {
    Level* level = Start("Level03");
    // A twelfth of a second of play comes first, so the change is made in a running level and not
    // at its start.
    for (int i = 0; i < 20; ++i) FixedStep(level);
    const Vector3 before = level->Player()->CenterPosition();
    // The id is kept as a number because the old character is not to be touched after the change.
    const int oldId = level->Player()->Man()->instanceId();
    level->ChangeMan("TestMan", std::nullopt);
    const Man* changed = level->Player()->Man();
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed->instanceId(), oldId);
    EXPECT_NEAR((changed->CenterBody()->transform()->position() - (before + Vector3(0, 2, 0))).magnitude(), 0, 1e-3f);
    EXPECT_NEAR(Quaternion::Dot(changed->CenterBody()->transform()->rotation(), level->RoadPose()), 1, 1e-4f);
    EXPECT_TRUE(level->IsMine(changed));
    // Pending removals are carried out before counting, so that the old character no longer shows
    // up as a second child.
    engine::SceneManager::ProcessDestroyed();
    EXPECT_EQ(level->Player()->gameObject()->transform()->childCount(), 1);
}

TEST_F(LevelFixture, TheWorkerPoolLivesAsLongAsTheLevel) {
    const size_t workers = Pelmo::AsyncModelProcessor::WorkerCountFor(engine::Application::processorCount());
    const std::set<std::string> before = Threads();
    Level* level = Start("Level01");
    ASSERT_NE(level->AsyncModelProcessor(), nullptr);
    EXPECT_EQ(NewThreads(before, Threads()), workers);
    // Destruction is immediate here, not left to the end of a frame, so the threads can be counted
    // on the next line.
    engine::DestroyImmediate(level->gameObject());
    EXPECT_EQ(NewThreads(before, Threads()), 0u) << "every worker has ended with the level";

    Level* stopped = Start("Level01");
    // Stopping must end the pool even though the level object itself stays in the scene.
    stopped->ManualStop();
    EXPECT_EQ(stopped->AsyncModelProcessor(), nullptr);
    EXPECT_EQ(NewThreads(before, Threads()), 0u);
}

TEST(LevelWorkers, OneWorkerPerThreeProcessorsAtLeastOne) {
    // The count is the whole part of a third, raised to 1: 5 gives 1, 8 gives 2, 16 gives 5, and a
    // single processor still gets one worker.
    const int cases[][2] = {{1, 1}, {5, 1}, {6, 2}, {8, 2}, {9, 3}, {16, 5}};
    for (const auto& c : cases) EXPECT_EQ(Pelmo::AsyncModelProcessor::WorkerCountFor(c[0]), c[1]) << c[0];
}

} // namespace

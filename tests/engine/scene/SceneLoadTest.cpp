/*
 * Checks that an asynchronous scene load stays pending until the pending loads are processed, and
 * then ends with either a scene or an error text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using engine::SceneManager;

TEST(SceneLoadTest, AnAsynchronousLoadCompletesDuringTheNextFrameBesideTheActiveScene) {
    TempDir dir;
    LogCapture log;
    const auto roots = engine::Resources::Roots();
    engine::Resources::SetRoots({dir.path()});
    dir.Write("Side.json", R"({ "objects": [ { "name": "A" }, { "name": "B" } ] })");
    engine::Scene* game = SceneManager::CreateScene("Game");
    auto side = SceneManager::LoadSceneAsync("Side", true);
    // No such file is written, so this load must finish with a null scene and an error naming it,
    // while the valid load queued before it still succeeds.
    auto missing = SceneManager::LoadSceneAsync("Nowhere", true);
    EXPECT_FALSE(side->isDone);
    SceneManager::ProcessPendingLoads();
    ASSERT_TRUE(side->isDone);
    ASSERT_TRUE(side->scene);
    EXPECT_EQ(side->scene->name(), "Side");
    EXPECT_EQ(side->scene->GetRootGameObjects().size(), 2u);
    EXPECT_EQ(SceneManager::GetActiveScene(), game);
    EXPECT_EQ(SceneManager::scenes().size(), 2u);
    EXPECT_TRUE(missing->isDone);
    EXPECT_EQ(missing->scene, nullptr);
    EXPECT_NE(missing->error.find("Nowhere"), std::string::npos);
    // Scenes and content roots are process-wide, so both are put back for later tests.
    SceneManager::Reset();
    engine::Resources::SetRoots(roots);
}

/*
 * Checks that destruction is deferred: Destroy only marks an object or component, and the
 * end-of-frame step removes it, calls OnDestroy and makes its handles read as null. Destroying an
 * object takes its subtree with it, while destroying a component leaves its object alive.
 */
#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// Counts OnDestroy calls through a pointer to the test's own local variable, which must outlive
// the component.
class Probe : public Component {
    HP_COMPONENT(Probe)
public:
    int* destroyed = nullptr;
    void OnDestroy() override {
        if (destroyed) ++*destroyed;
    }
};

class DestroyTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Reset();
        SceneManager::SetActiveScene(SceneManager::CreateScene("Test"));
    }
    void TearDown() override { SceneManager::Reset(); }
};

TEST_F(DestroyTest, TakesEffectAtTheEndOfTheFrameAndHandlesReadAsNone) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(root->transform());
    int destroyed = 0;
    child->AddComponent<Probe>()->destroyed = &destroyed;
    // Handles are taken while the objects are alive, because the raw pointers must not be followed
    // once the removal has run.
    Handle<GameObject> rootHandle(root), childHandle(child);
    Handle<Probe> probe(child->GetComponent<Probe>());

    Destroy(root);
    // Still there for the rest of the frame, marked as going.
    EXPECT_EQ(rootHandle.get(), root);
    EXPECT_TRUE(root->isDestroying());
    EXPECT_EQ(destroyed, 0);

    // Runs the removal step directly, without a whole frame.
    SceneManager::ProcessDestroyed();
    EXPECT_EQ(rootHandle, nullptr);
    EXPECT_EQ(childHandle, nullptr); // the subtree goes with it
    EXPECT_EQ(probe, nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->objectCount(), 0);
}

TEST_F(DestroyTest, DestroyingAComponentKeepsItsObject) {
    GameObject* go = GameObject::Create("Go");
    Handle<Probe> probe(go->AddComponent<Probe>());
    Destroy(probe.get());
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr); // hidden from lookups at once
    // Here the removal happens as part of a full frame.
    App::Frame(1.0 / 60.0);
    EXPECT_EQ(probe, nullptr);
    EXPECT_NE(Handle<GameObject>(go), nullptr);
}

TEST_F(DestroyTest, TwiceInOneFrameIsOneDestruction) {
    GameObject* go = GameObject::Create("Go");
    int destroyed = 0;
    go->AddComponent<Probe>()->destroyed = &destroyed;
    Destroy(go);
    // The second call must not queue the object again, or OnDestroy would be counted twice.
    Destroy(go);
    SceneManager::ProcessDestroyed();
    EXPECT_EQ(destroyed, 1);
}

} // namespace
} // namespace engine

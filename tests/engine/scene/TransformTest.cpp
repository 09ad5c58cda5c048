/*
 * Checks how parent and child transforms combine, using one fixed parent that is moved, turned and
 * scaled all at once. The fixture rebuilds the active scene and this parent for each test, and the
 * tests then attach children and compare world values with hand-computed ones. Comparisons allow
 * 1e-4 per axis because the rotation goes through floating-point trigonometry.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Reset();
        SceneManager::SetActiveScene(SceneManager::CreateScene("Test"));
        parent = GameObject::Create("Parent");
        // Scale applies first, then rotation, then translation. The 90 degree turn about y takes
        // +z to +x and +x to -z.
        parent->transform()->setPosition(Vector3(10, 0, 0));
        parent->transform()->setRotation(Quaternion::Euler(0, 90, 0));
        parent->transform()->setLocalScale(Vector3(2, 2, 2));
    }
    void TearDown() override { SceneManager::Reset(); }
    GameObject* parent = nullptr;
};

TEST_F(TransformTest, WorldPoseComposesAndInverts) {
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(parent->transform(), false);
    child->transform()->setLocalPosition(Vector3(0, 0, 1));
    ExpectNear(child->transform()->position(), Vector3(12, 0, 0)); // scaled 2, turned to +x
    ExpectNear(child->transform()->forward(), Vector3::right());
    Vector3 p(3, 4, 5);
    ExpectNear(parent->transform()->InverseTransformPoint(parent->transform()->TransformPoint(p)), p);
    // A vector is turned and scaled but not moved, so the parent's x of 10 is absent; a direction
    // is only turned and keeps length 1.
    ExpectNear(parent->transform()->TransformVector(Vector3::forward()), Vector3(2, 0, 0));
    ExpectNear(parent->transform()->TransformDirection(Vector3::forward()), Vector3(1, 0, 0));
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    GameObject* a = GameObject::Create("A");
    a->transform()->setPosition(Vector3(1, 2, 3));
    a->transform()->SetParent(parent->transform(), true);
    ExpectNear(a->transform()->position(), Vector3(1, 2, 3));

    GameObject* b = GameObject::Create("B");
    b->transform()->setPosition(Vector3(1, 0, 0));
    b->transform()->SetParent(parent->transform(), false);
    ExpectNear(b->transform()->localPosition(), Vector3(1, 0, 0));
    // Local (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and moved by (10, 0, 0).
    ExpectNear(b->transform()->position(), Vector3(10, 0, -2));
}

TEST_F(TransformTest, ActiveInHierarchyAndFinding) {
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(parent->transform());
    GameObject* grandchild = GameObject::Create("Leaf");
    grandchild->transform()->SetParent(child->transform());
    EXPECT_EQ(parent->Find("Child/Leaf"), grandchild);
    EXPECT_EQ(grandchild->PathFrom(parent), "Child/Leaf");
    EXPECT_EQ(parent->Find("Child/Nope"), nullptr);

    parent->SetActive(false);
    // Switching the parent off leaves the descendant's own flag alone; only the state derived from
    // its ancestors changes.
    EXPECT_TRUE(grandchild->activeSelf());
    EXPECT_FALSE(grandchild->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_TRUE(grandchild->activeInHierarchy());
}

} // namespace
} // namespace engine

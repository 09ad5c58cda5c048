// The wheel: without drive it slows by (1 − angularDrag·dt) per step; the drive spins it up; its ground
// grip pushes the leg along while the wheel spins faster than it rolls.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/ArticulationBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/Men/Tyre.h"

using engine::Vector3;

namespace {

class TyreTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::SceneManager::CreateScene("Tyre");
        engine::SceneManager::SetActiveScene(scene);
        tyre = engine::GameObject::Create("Tyre", scene)->AddComponent<Tyre>();
    }
    void TearDown() override { engine::SceneManager::Reset(); }
    engine::Scene* scene = nullptr;
    Tyre* tyre = nullptr;
};

TEST_F(TyreTest, WithoutDriveSlowsByTheDragFactorEachStep) {
    const float dt = 1.0f / 240;
    tyre->angularDrag = 2;
    tyre->SetAngularVelocity(10);
    float expected = 10;
    for (int i = 0; i < 5; ++i) {
        tyre->ManualFixedUpdate(dt, 0);
        expected *= 1 - tyre->angularDrag * dt;
        EXPECT_FLOAT_EQ(tyre->AngularVelocity(), expected);
    }
}

TEST_F(TyreTest, DriveSpinsItUpAndTheAngleStaysWithinHalfATurn) {
    const float dt = 1.0f / 240;
    for (int i = 0; i < 2400; ++i) {
        tyre->ManualFixedUpdate(dt, 30);
        ASSERT_LE(std::fabs(tyre->Angle()), engine::Mathf::PI + 1e-5f);
    }
    EXPECT_NEAR(tyre->AngularVelocity(), 30 / tyre->angularDrag, 1.5f) << "drive and drag balance";
}

TEST_F(TyreTest, ManualStartGivesTheColliderItsCylinder) {
    auto* collider = tyre->gameObject()->AddComponent<engine::MeshCollider>();
    tyre->collider = engine::ComponentRef<engine::MeshCollider>(collider);
    tyre->ManualStart();
    ASSERT_TRUE(collider->sharedMesh());
    EXPECT_EQ(collider->sharedMesh()->name, "Tyre");
}

// A leg standing still on a wheel that spins forwards is pushed forwards, and the wheel is braked by it.
TEST_F(TyreTest, GripPushesAStillLegTheWayTheWheelSpinsAndBrakesTheWheel) {
    auto* leg = engine::GameObject::Create("Leg", scene);
    auto* body = leg->AddComponent<engine::ArticulationBody>();
    body->useGravity = false;
    leg->transform()->setPosition({0, 0.4f, 0});
    tyre->transform()->SetParent(leg->transform(), false);
    tyre->transform()->setLocalRotation(engine::Quaternion::Euler(0, 0, -90)); // the axle points right
    tyre->radius = 0.4f;
    tyre->friction = 10;
    tyre->SetAngularVelocity(5);
    engine::PhysicsScene::Of(scene).Simulate(1.0f / 240); // the articulation exists
    tyre->Drive(*body, {0, 0, 0});
    engine::PhysicsScene::Of(scene).Simulate(1.0f / 240);
    EXPECT_GT(body->velocity().z, 0) << "pushed forwards";
    EXPECT_LT(tyre->AngularVelocity(), 5) << "the reaction slows the wheel";
}

} // namespace

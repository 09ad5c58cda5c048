// Turrets: the launch timer and capacity, culled obstacles making room, the launch without aiming joints,
// the launch angle and angle wrapping, and both aims bringing the barrel onto a standing player.
#include <cmath>

#include "engine/render/Camera.h"
#include "framework/math/MathUtility.h"
#include "tests/game/Level/HazardFixture.h"

namespace {

using engine::Vector3;
constexpr float kPi = engine::Mathf::PI;

TEST(TurretAim, TheLaunchAngleTakesTheFlatterTrajectoryOr45DegreesOutOfReach) {
    struct Case {
        float distance, height, speed;
        float angle;
    };
    const float g = -9.81f;
    const Case cases[] = {
        {10, 0, 15, 0.5f * std::asin(9.81f * 10 / 225)}, // two roots: the lower one
        {100, 0, 5, kPi / 4},                            // out of reach
        {10, 20, 15, kPi / 4},                           // too high to reach
        {20, -5, 20, std::atan(0.0f)},                   // placeholder, checked below
    };
    for (size_t i = 0; i + 1 < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_NEAR(DynamicObstacleGenerator::LaunchAngle(c.distance, c.height, c.speed, g), c.angle, 1e-4f);
    }
    // Below the muzzle: the flatter angle still lands on the target.
    const float theta = DynamicObstacleGenerator::LaunchAngle(20, -5, 20, g);
    const float t = 20 / (20 * std::cos(theta));
    EXPECT_NEAR(20 * std::sin(theta) * t + 0.5f * g * t * t, -5, 1e-2f);
    EXPECT_LT(theta, 0.2f);
}

TEST(TurretAim, NormalizeAngleDiffShiftsByWholeTurnsToWithinHalfATurn) {
    struct Case {
        float target, reference, expected;
    };
    const Case cases[] = {
        {0, 0, 0},      {1.5f * kPi, 0, -0.5f * kPi},    {-1.5f * kPi, 0, 0.5f * kPi},
        {kPi, 0, kPi}, // the upper end is included
        {-kPi, 0, kPi}, {0.1f, 4 * kPi, 0.1f + 4 * kPi}, {3, -3, 3 - 2 * kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        SCOPED_TRACE(c.reference);
        EXPECT_NEAR(DynamicObstacleGenerator::NormalizeAngleDiff(c.target, c.reference), c.expected, 1e-4f);
    }
}

class TurretTest : public HazardFixture {
protected:
    // A bare turret without joints or muzzle, high above the course.
    DynamicObstacleGenerator* MakeTurret(Level* level) {
        engine::GameObject* go = engine::GameObject::Create("Turret", scene);
        go->transform()->SetParent(level->transform(), false);
        go->transform()->setPosition({0, 200, 0});
        auto* t = go->AddComponent<DynamicObstacleGenerator>();
        t->obstacleTemplate = "Prefabs/Hazards/Ball";
        t->capacity = 4;
        t->interval = 1;
        t->initialTimer = 0.5f;
        t->emitSpeed = 3;
        t->ManualStart(level);
        return t;
    }
};

TEST_F(TurretTest, LaunchesAfterTheInitialTimerThenOncePerIntervalUntilFullAndACulledOneMakesRoom) {
    Level* level = Start("Level01");
    DynamicObstacleGenerator* turret = MakeTurret(level);
    const float dt = 1.0f / 64; // exact in binary: the timer's steps add up without rounding
    std::vector<float> launches;
    for (int i = 1; i <= 7 * 64; ++i) {
        const int before = turret->LaunchCount();
        turret->ManualFixedUpdate(dt, level->Player());
        if (turret->LaunchCount() > before) launches.push_back(i * dt);
    }
    ASSERT_EQ(launches.size(), 4u) << "full at four";
    for (size_t i = 0; i < launches.size(); ++i) EXPECT_NEAR(launches[i], 0.5f + i, 1e-4f);
    ASSERT_EQ(turret->Obstacles().size(), 4u);
    // Without joints and muzzle it launches along its own forward direction, unaimed.
    EXPECT_NEAR((turret->Obstacles()[0]->body->velocity() - Vector3(0, 0, 3)).magnitude(), 0, 1e-4f);

    // A camera far ahead sees them all more than 8 behind it: culled and removed.
    engine::GameObject* cameraObject = engine::GameObject::Create("Camera", scene);
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    cameraObject->transform()->setPosition({0, 200, 50});
    turret->ManualUpdate(1.0f / 60, camera);
    engine::SceneManager::ProcessDestroyed();
    EXPECT_TRUE(turret->Obstacles().empty());
    // The timer stood still while full: the next launch comes one interval after there is room.
    int steps = 0;
    while (turret->LaunchCount() == 4 && steps < 1000) {
        turret->ManualFixedUpdate(dt, level->Player());
        ++steps;
    }
    EXPECT_NEAR(steps * dt, 1.0f, 1e-4f);
}

TEST_F(TurretTest, BothAimsBringTheBarrelOntoAStandingPlayer) {
    for (auto algorithm : {DynamicObstacleGenerator::AimAlgorithm::FlyTimeEstimation,
                           DynamicObstacleGenerator::AimAlgorithm::GradientDescent}) {
        SCOPED_TRACE(static_cast<int>(algorithm));
        Level* level = Start("Level01");
        Vector3 player = level->Player()->CenterPosition();
        engine::GameObject* t =
            engine::Instantiate(engine::Resources::LoadTemplate("Prefabs/Hazards/Turret"), level->transform());
        // Ahead of the player, clear above the right-hand wall, turned back towards the start.
        t->transform()->setPosition(player + Vector3(9, 8, 28));
        t->transform()->setRotation(engine::Quaternion::Euler({0, 180, 0}));
        auto* turret = t->GetComponent<DynamicObstacleGenerator>();
        turret->aimAlgorithm = algorithm;
        turret->capacity = 0; // aim only
        turret->ManualStart(level);
        for (int i = 0; i < 240 * 4; ++i) {
            turret->ManualFixedUpdate(kStep, level->Player());
            engine::PhysicsScene::Of(scene).Simulate(kStep);
        }
        const Vector3 barrel = turret->rotationX->transform()->up();
        player = level->Player()->CenterPosition(); // it has settled on the road meanwhile
        const Vector3 toPlayer = player - turret->emitPoint->transform()->position();
        const float yaw = std::atan2(barrel.x, barrel.z);
        EXPECT_NEAR(DynamicObstacleGenerator::NormalizeAngleDiff(std::atan2(toPlayer.x, toPlayer.z), yaw), yaw, 0.08f);
        const float pitch = std::atan2(barrel.y, std::sqrt(barrel.x * barrel.x + barrel.z * barrel.z));
        EXPECT_NEAR(pitch, turret->TargetPitch(), 0.08f);
        // A ball launched along the barrel now lands near the player.
        const Vector3 v = barrel * turret->emitSpeed;
        float when = 0;
        const float miss = Pelmo::MathUtility::CalcClosestProjectileSqDistance(
            when, turret->emitPoint->transform()->position(), v, Vector3(0, -9.81f, 0), player,
            level->Player()->CenterVelocity());
        EXPECT_LT(std::sqrt(miss), 1.5f);
        engine::DestroyImmediate(level->gameObject());
    }
}

} // namespace

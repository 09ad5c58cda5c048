// The camera rig: framing solved from the view volume, the contact and proximity corrections, collider
// switching and the snap to the goal, on a real physics scene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "framework/camera/PhysicCameraController.h"

using namespace engine;
using Pelmo::PhysicCameraController;

namespace {

// Builds a rig whose body and camera start at the same point, looking along +z, with a small solid
// sphere and a larger trigger sphere around the body. Time does not run by itself: tests call
// ManualFixedUpdate to apply the control force, Simulate to move bodies and raise contacts, and
// ManualUpdate to bring the camera along.
class RigTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Driver::Reset();
        Screen::SetSize(540, 960);
        scene = SceneManager::CreateScene("rig");
        Log::SetStderrEnabled(false);
        // Keeps messages of every level, so a test that expects one entry also proves that nothing
        // else was logged. The lambda holds this, so TearDown must remove it before the fixture
        // goes away.
        listener = Log::AddListener([this](LogLevel, const std::string& m, const std::string&) { logs.push_back(m); });

        GameObject* camGo = GameObject::Create("Camera", scene);
        camGo->transform()->setPosition({0, 2, -10});
        camera = camGo->AddComponent<Camera>();
        camera->fieldOfView = 60;

        GameObject* body = GameObject::Create("Rig", scene);
        body->transform()->setPosition({0, 2, -10});
        rigidbody = body->AddComponent<Rigidbody>();
        // Without gravity, the velocities the tests read come from the rig and from contacts.
        rigidbody->setUseGravity(false);
        solid = body->AddComponent<SphereCollider>();
        solid->setRadius(0.3f);
        GameObject* near = GameObject::Create("Proximity", scene);
        // A child at the body's own position, so the trigger sphere travels with the rig.
        near->transform()->SetParent(body->transform(), false);
        proximity = near->AddComponent<SphereCollider>();
        proximity->setRadius(2);
        proximity->setIsTrigger(true);

        rig = body->AddComponent<PhysicCameraController>();
        rig->rigidbody = rigidbody;
        rig->camera = camera;
        rig->collider = solid;
        rig->proximityCollider = proximity;
        // Started only after the references above are assigned.
        rig->ManualStart();
    }
    void TearDown() override {
        SceneManager::Reset();
        Log::RemoveListener(listener);
        Log::SetStderrEnabled(true);
    }
    // Puts the camera at the rig's goal and returns where a world point appears (viewport units).
    Vector3 SeenAtGoal(const Vector3& world) {
        camera->transform()->SetPositionAndRotation(rig->PositionGoal(), rig->RotationGoal());
        return camera->WorldToViewportPoint(world);
    }
    void SetGains(float kp, float ki, float kd) {
        rig->positionPid = Pelmo::PidSettings(kp, ki, kd);
        rig->ManualStart();
    }
    // A collision with a single contact, passed straight to the rig's callback, so no geometry has
    // to be placed. The contact point is left at the origin and only the normal carries
    // information.
    static Collision Touch(const Vector3& normal) {
        Collision c;
        c.contacts.push_back(ContactPoint{Vector3(), normal});
        return c;
    }
    // Sets the goal `d` behind the camera's start along the view axis: two points one unit ahead, wide
    // enough that the view must back off to see both at its side planes.
    void GoalBehind(float d) {
        const Vector3 origin = camera->transform()->position();
        // Half the view's width at depth 1. The 30 is half of the fieldOfView set in SetUp, so
        // both must change together; with an aspect of 540 / 960 this is 0.5774 · 0.5625 = 0.3248.
        const float ta = std::tan(30 * Mathf::Deg2Rad) * camera->aspect();
        // At depth 1 + d the half width is ta · (1 + d), so points this far apart touch both side
        // planes exactly when the camera has backed off by d. For d = 0 the goal is the present
        // position.
        const float h = ta * (1 + d);
        rig->FitByMove(Vector3::forward(), 0, 0, 0, 0,
                       std::vector<Vector3>{origin + Vector3(-h, 0, 1), origin + Vector3(h, 0, 1)});
    }
    // Sets the goal `d` ahead of `from`, whatever the camera transform's place.
    void GoalAhead(const Vector3& from, float d) {
        const Vector3 origin = camera->transform()->position();
        // The origin is subtracted here and added again in the points, so it cancels out: they end
        // up at from + (±ta, 0, d + 1), which one unit before them fills the view's width. From z
        // = -10 with d = 10 the points are at z = 1 and the goal at z = 0.
        const Vector3 goal = from + Vector3(0, 0, d) - origin;
        const float ta = std::tan(30 * Mathf::Deg2Rad) * camera->aspect();
        rig->FitByMove(Vector3::forward(), 0, 0, 0, 0,
                       std::vector<Vector3>{origin + Vector3(goal.x - ta, goal.y, goal.z + 1),
                                            origin + Vector3(goal.x + ta, goal.y, goal.z + 1)});
    }
    GameObject* Box(const Vector3& position, const Vector3& size) {
        GameObject* go = GameObject::Create("Box", scene);
        go->transform()->setPosition(position);
        go->AddComponent<BoxCollider>()->setSize(size);
        return go;
    }

    // Plain pointers to objects created in SetUp; the fixture never deletes them, and they must
    // not be used after the reset in TearDown.
    Scene* scene = nullptr;
    Camera* camera = nullptr;
    Rigidbody* rigidbody = nullptr;
    SphereCollider* solid = nullptr;
    SphereCollider* proximity = nullptr;
    PhysicCameraController* rig = nullptr;
    std::vector<std::string> logs;
    int listener = 0;
};

TEST_F(RigTest, ZeroMarginsPutTwoPointsOfEqualDepthOnTheSidePlanes) {
    const std::vector<Vector3> points = {{-3, 1, 5}, {5, 1, 5}};
    // The points are 8 apart, so the goal is centred at x = 1 and 4 / 0.3248 = 12.32 in front of
    // their depth, at about z = -7.32.
    rig->FitByMove(Vector3::forward(), 0, 0, 0, 0, points);
    EXPECT_NEAR(rig->PositionGoal().x, 1, 1e-4);
    EXPECT_NEAR(SeenAtGoal(points[0]).x, 0, 1e-4);
    EXPECT_NEAR(SeenAtGoal(points[1]).x, 1, 1e-4);
}

// Every point lands inside the margins, and the axis that needs the depth touches both of its margins.
TEST_F(RigTest, MarginsFrameEveryPointWithMoreRoomAtTheBottom) {
    const std::vector<Vector3> points = {{0, 0, 0}, {1, 0.5f, 2}, {-1, 2, -1}, {0.5f, -1, 1}, {2, 1, 0}};
    // A positive angle about +x tips the view downwards.
    const Vector3 forward = Quaternion::AngleAxis(25, Vector3::right()) * Vector3::forward();
    // The second margin is the bottom one, as the limits below show: y may run from 0.2 to 0.9, x
    // from 0.1 to 0.9.
    rig->FitByMove(forward, 0.1f, 0.2f, 0.1f, 0.1f, points);
    float minX = 1, maxX = 0, minY = 1, maxY = 0;
    for (const Vector3& p : points) {
        const Vector3 v = SeenAtGoal(p);
        EXPECT_GT(v.z, 0) << "in front of the camera";
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    EXPECT_GE(minX, 0.1f - 1e-4f);
    EXPECT_LE(maxX, 0.9f + 1e-4f);
    EXPECT_GE(minY, 0.2f - 1e-4f);
    EXPECT_LE(maxY, 0.9f + 1e-4f);
    // Both sides of one axis must touch. A camera that is too far back, or off centre, would still
    // pass the four limits above but fail here.
    const bool horizontalTight = std::abs(minX - 0.1f) < 1e-3f && std::abs(maxX - 0.9f) < 1e-3f;
    const bool verticalTight = std::abs(minY - 0.2f) < 1e-3f && std::abs(maxY - 0.9f) < 1e-3f;
    EXPECT_TRUE(horizontalTight || verticalTight);
    EXPECT_NEAR(Vector3::Angle(rig->RotationGoal() * Vector3::forward(), forward), 0, 0.05f);
}

TEST_F(RigTest, ContactRemovesTheGoalOffsetIntoTheSurfaceOnly) {
    SetGains(1, 0, 0);
    const float dt = 0.02f;
    for (float goalDy : {-5.0f, 5.0f}) {
        rigidbody->setVelocity(Vector3());
        // The contact is reported anew in each pass, because its effect does not outlast the steps
        // in between.
        rig->OnCollisionEnter(Touch(Vector3::up()));
        EXPECT_TRUE(rig->Colliding());
        // Read again in each pass, since the first one leaves the body with a forward velocity and
        // moves it; the goal is 5 below or above wherever it is now.
        const Vector3 p = rigidbody->position();
        rig->FitByMove(Vector3::forward(), 0, 0, 0, 0,
                       std::vector<Vector3>{p + Vector3(-1, goalDy, 10), p + Vector3(1, goalDy, 10)});
        const Vector3 goalOffset = rig->PositionGoal() - p;
        rig->ManualFixedUpdate(dt);
        PhysicsScene::Of(scene).Simulate(dt);
        const float vy = rigidbody->velocity().y;
        if (goalOffset.y < 0)
            EXPECT_NEAR(vy, 0, 1e-4) << "a goal below the touched floor is pulled up onto it";
        else
            EXPECT_GT(vy, 0) << "a goal above is kept";
        SetGains(1, 0, 0);
    }
}

TEST_F(RigTest, NonNumericGoalResetsAndAppliesNothingThenRecovers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rig->FitByMove(Vector3::forward(), 0, 0, 0, 0, std::vector<Vector3>{{nan, 0, 0}});
    rig->ManualFixedUpdate(0.02f);
    PhysicsScene::Of(scene).Simulate(0.02f);
    // This also catches a velocity that became NaN, since NaN compares unequal to 0.
    EXPECT_EQ(rigidbody->velocity().sqrMagnitude(), 0);
    // A valid goal about 3.08 in front of z = 20, far ahead of the body at z = -10. Forward motion
    // shows that the NaN did not stay behind in the controller's stored error or integral.
    rig->FitByMove(Vector3::forward(), 0, 0, 0, 0, std::vector<Vector3>{{-1, 2, 20}, {1, 2, 20}});
    rig->ManualFixedUpdate(0.02f);
    PhysicsScene::Of(scene).Simulate(0.02f);
    EXPECT_GT(rigidbody->velocity().z, 0);
}

// With gains (1, 0, 0) the force equals the distance to the goal; the collider hysteresis is 500/250.
TEST_F(RigTest, ColliderSwitchesOffAboveAndBackOnBelowTheThresholds) {
    SetGains(1, 0, 0);
    struct Step {
        float distance;
        bool enabled;
        const char* log;
    };
    // 600 is above 500 and switches off, 300 lies between the thresholds and stays off, 200 is
    // below 250 and switches on, 400 lies between again and stays on. The two middle distances
    // give opposite results only because of what came before, so the order of the steps matters.
    const Step steps[] = {{600, false, "Disable collider "},
                          {300, false, nullptr},
                          {200, true, "Re-Enabled collider "},
                          {400, true, nullptr}};
    for (const Step& s : steps) {
        logs.clear();
        GoalBehind(s.distance);
        // Simulate is not called, so the body stays at its start and each distance is exact apart
        // from round-off.
        rig->ManualFixedUpdate(0.02f);
        EXPECT_EQ(solid->enabled(), s.enabled) << s.distance;
        if (s.log) {
            // The magnitude is printed as it is; the goal's construction leaves float round-off in it.
            ASSERT_EQ(logs.size(), 1u);
            const std::string prefix = s.log;
            // rfind from position 0 tests whether the message starts with the prefix; the rest is
            // then read as the number.
            ASSERT_EQ(logs[0].rfind(prefix, 0), 0u) << logs[0];
            EXPECT_NEAR(std::stof(logs[0].substr(prefix.size())), s.distance, 1e-3f);
        } else
            EXPECT_TRUE(logs.empty()) << s.distance;
    }
}

TEST_F(RigTest, SwitchingTurnedOffNeverSwitches) {
    SetGains(1, 0, 0);
    // The upper threshold comes first, then the lower. The distances 1e6 and 0 lie far outside the
    // usual 500 and 250 on both sides.
    rig->SetColliderSwitchingThreshold(PhysicCameraController::kNoSwitching, -PhysicCameraController::kNoSwitching);
    for (float d : {1e6f, 0.0f}) {
        GoalBehind(d);
        rig->ManualFixedUpdate(0.02f);
        EXPECT_TRUE(solid->enabled());
    }
    EXPECT_TRUE(logs.empty());
}

struct DecayCase {
    float decay;
    float expected;
};

// Derives from the fixture, so each decay value gets a new scene and rig.
class RigDecay : public RigTest, public ::testing::WithParamInterface<DecayCase> {};

TEST_P(RigDecay, ContactNormalShrinksByDecayTimesStep) {
    rig->contactNormalDecay = GetParam().decay;
    rig->OnCollisionEnter(Touch(Vector3::up()));
    rig->ManualFixedUpdate(0.02f);
    EXPECT_NEAR(rig->ContactNormal().y, GetParam().expected, 1e-6);
    // The flag drops at the first fixed update without a new contact, while the normal may still
    // be fading, as with 0.98 in the first case.
    EXPECT_FALSE(rig->Colliding());
    EXPECT_FALSE(rig->NearCollision());
}

// The length left is 1 − decay · 0.02, held at zero: 1 gives 0.98, 50 gives exactly 0, and 80
// would give −0.6 but must not turn the normal round.
INSTANTIATE_TEST_SUITE_P(Rates, RigDecay, ::testing::Values(DecayCase{1, 0.98f}, DecayCase{50, 0}, DecayCase{80, 0}));

TEST_F(RigTest, ConvergeSnapsBodyAndCameraToTheGoal) {
    // A sideways velocity to start with, so that the zero expected after Converge means something.
    rigidbody->setVelocity({3, 0, 0});
    rig->FitByMove(Vector3::forward(), 0.1f, 0.2f, 0.1f, 0.1f, std::vector<Vector3>{{10, 0, 30}, {12, 1, 31}});
    rig->Converge();
    EXPECT_EQ(rigidbody->velocity().sqrMagnitude(), 0);
    EXPECT_LT(Vector3::Distance(camera->transform()->position(), rig->PositionGoal()), 1e-4f);
    // The camera is at the goal at once; the body's position is compared after a physics step,
    // which also shows that it stays there.
    PhysicsScene::Of(scene).Simulate(0.02f);
    EXPECT_LT(Vector3::Distance(rigidbody->position(), rig->PositionGoal()), 1e-3f);
}

// A moving goal is followed: after a few seconds of steps the camera is near the goal and looks its way.
TEST_F(RigTest, FollowsAMovingGoalAndTheCameraTakesTheBodysPose) {
    rig->positionPid = Pelmo::PidSettings(40, 0, 9);
    rig->rotationPid = Pelmo::PidSettings(60, 0, 12);
    rig->ManualStart();
    const float dt = 1.0f / 240;
    const Vector3 forward = Quaternion::AngleAxis(20, Vector3::right()) * Vector3::forward();
    for (int i = 0; i < 240 * 3; ++i) {
        // The target moves at 5 units per second for 720 steps, or three seconds, and ends near z
        // = 15.
        const Vector3 target(0, 0, 5.0f * static_cast<float>(i) * dt);
        rig->FitByMove(forward, 0.1f, 0.2f, 0.1f, 0.1f,
                       std::vector<Vector3>{target - Vector3(1, 1, 1), target + Vector3(1, 1, 1)});
        rig->ManualFixedUpdate(dt);
        PhysicsScene::Of(scene).Simulate(dt);
    }
    // Called after the last physics step, so that the camera takes the body's final pose.
    rig->ManualUpdate();
    EXPECT_LT(Vector3::Distance(rigidbody->position(), rig->PositionGoal()), 1.0f);
    EXPECT_LT(Vector3::Angle(camera->transform()->forward(), forward), 2.0f);
    EXPECT_LT(Vector3::Distance(camera->transform()->position(), rigidbody->position()), 1e-4f);
}

// Geometry inside the proximity sphere pushes the camera away from it; triggers do not count.
TEST_F(RigTest, NearbyGeometryPushesAwayAndSetsNearCollision) {
    rig->SetProximityAvoidance(2, 1);
    // The box is 1 wide and centred 1.5 to the right, so its near face is 1 away: inside the
    // trigger radius of 2 but outside the solid radius of 0.3. It is centred on the body in y,
    // hence no vertical part in the normal.
    Box(rigidbody->position() + Vector3(1.5f, 0, 0), {1, 4, 4});
    PhysicsScene::Of(scene).Simulate(1.0f / 240);
    EXPECT_TRUE(rig->NearCollision());
    EXPECT_FALSE(rig->Colliding());
    EXPECT_LT(rig->ProximityNormal().x, 0);
    EXPECT_NEAR(rig->ProximityNormal().y, 0, 1e-5);
}

// A goal behind a wall is unreachable: the camera presses against the wall and never passes it.
TEST_F(RigTest, TheSolidColliderKeepsTheCameraInFrontOfAWall) {
    rig->positionPid = Pelmo::PidSettings(40, 0, 9);
    rig->ManualStart();
    const Vector3 start = rigidbody->position();
    // Leaves the solid sphere alone to stop the body; proximity avoidance would otherwise act
    // before the wall is touched.
    proximity->gameObject()->SetActive(false);
    Box(start + Vector3(0, 0, 3), {10, 10, 0.5f});
    const float wallFront = start.z + 3 - 0.25f;
    const float dt = 1.0f / 240;
    float maxZ = start.z;
    bool touched = false;
    for (int i = 0; i < 480; ++i) {
        // Measured from the fixed start, not the moving camera, so the goal stays at z = 0 behind
        // the wall. With kp 40 the first force is 40 · 10 = 400, under the switch-off threshold of
        // 500; a kp above 50 would turn the collider off and let the body through.
        GoalAhead(start, 10);
        rig->ManualFixedUpdate(dt);
        PhysicsScene::Of(scene).Simulate(dt);
        maxZ = std::max(maxZ, rigidbody->position().z);
        touched = touched || rig->Colliding();
    }
    EXPECT_TRUE(touched);
    EXPECT_LT(maxZ, wallFront);
    // The front face is at z = -7.25, and a sphere of radius 0.3 resting on it has its centre near
    // -7.55, so a body that stops short of the wall fails here.
    EXPECT_GT(maxZ, wallFront - 0.5f);
    EXPECT_TRUE(solid->enabled());
}
} // namespace

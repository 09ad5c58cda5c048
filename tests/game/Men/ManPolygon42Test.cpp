// The rolling ball: the drive torque with the default settings, no volume-keeping force at the rest radius,
// the shape held while rolling and squashed by a drop, and the rebuilt flat-shaded mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "game/Men/ManPolygon42.h"
#include "tests/game/Men/ManHarness.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

float MeanRadius(const ManPolygon42& ball) {
    float sum = 0;
    for (const auto& v : ball.vertices) sum += v->transform()->localPosition().magnitude();
    return sum / static_cast<float>(ball.vertices.size());
}

TEST(ManPolygon42Drive, PressingWithoutDragRollsForwardAtTorque4WithTheDefaults) {
    engine::SceneManager::Reset();
    engine::Scene* scene = engine::SceneManager::CreateScene("Ball");
    auto* ball = engine::GameObject::Create("Ball", scene)->AddComponent<ManPolygon42>();
    const Vector3 t = ball->CalcDriveTorque(0, 0, Quaternion::identity());
    EXPECT_NEAR(t.x, 4, 1e-5f) << "about u × f, the course right: rolling forward";
    EXPECT_NEAR(t.y, 0, 1e-5f);
    EXPECT_NEAR(t.z, 0, 1e-5f);
    // Along a course turned to +x the axis turns with it.
    const Vector3 turned = ball->CalcDriveTorque(0, 0, Quaternion::Euler(0, 90, 0));
    EXPECT_NEAR(turned.z, -4, 1e-4f);
    // A drag to the right adds a roll towards the right: a torque about −f.
    EXPECT_LT(ball->CalcDriveTorque(1, 0, Quaternion::identity()).z, 0);
    engine::SceneManager::Reset();
}

TEST(ManPolygon42Shape, AtTheRestRadiusNoVolumeKeepingForceActs) {
    ManHarness h;
    auto& ball = h.SpawnAs<ManPolygon42>("ManPolygon42", {0, 3, 0});
    ASSERT_EQ(ball.vertices.size(), 42u);
    for (const auto& v : ball.vertices)
        ASSERT_NEAR(v->transform()->localPosition().magnitude(), 0.5f, 1e-5f) << v->gameObject()->name();
    EXPECT_NEAR(ball.CalcVolumeKeeping(), 0, ball.volumeKeeping * 1e-5f) << "the strength is zero at the rest radius";
}

TEST(ManPolygon42Shape, HoldsItsShapeWhileRollingAndSquashesOnImpact) {
    engine::Random::InitState(4);
    ManHarness h(6); // a cambered mesh ground
    auto& ball = h.SpawnAs<ManPolygon42>("ManPolygon42", {0, 4, 0});
    const float rest = MeanRadius(ball);
    float lowest = rest;
    h.Run(1.5f, [&](float) {
        lowest = std::min(lowest, MeanRadius(ball));
        return ManInput{};
    });
    EXPECT_LT(lowest, rest * 0.99f) << "the drop squashes it";
    float lo = rest, hi = rest;
    h.Run(20, [&](float) {
        lo = std::min(lo, MeanRadius(ball));
        hi = std::max(hi, MeanRadius(ball));
        return ManInput{true, 0, 0};
    });
    EXPECT_GT(ball.CenterPosition().z, 20) << "rolled forward";
    EXPECT_GT(lo, rest * 0.85f);
    EXPECT_LT(hi, rest * 1.15f);
    EXPECT_NEAR(MeanRadius(ball), rest, rest * 0.15f);
}

TEST(ManPolygon42Mesh, NamedByItsTriangleCountWithThreeVerticesEach) {
    ManHarness h;
    auto& ball = h.SpawnAs<ManPolygon42>("ManPolygon42", {0, 0.6f, 0});
    ASSERT_EQ(ball.indices.size(), 240u);
    ASSERT_TRUE(ball.Mesh());
    EXPECT_EQ(ball.Mesh()->name, "ManPolygon42_80");
    h.Run(0.5f, [](float) { return ManInput{true, 0, 0}; });
    EXPECT_EQ(ball.Mesh()->vertexCount(), 240);
    EXPECT_EQ(ball.Mesh()->GetTriangles(0).size(), 240u);
    EXPECT_EQ(ball.meshFilter->sharedMesh(), ball.Mesh().get());
    // Each triangle's corners are the current positions of its vertex bodies.
    const auto& corners = ball.Mesh()->vertices();
    for (size_t i = 0; i < ball.indices.size(); ++i)
        ASSERT_EQ(corners[i], ball.vertices[static_cast<size_t>(ball.indices[i])]->transform()->localPosition());
}

TEST(ManPolygon42Rules, HasNoDeathRulesAndKeepsRollingWhenDead) {
    ManHarness h;
    auto& ball = h.SpawnAs<ManPolygon42>("ManPolygon42", {0, 0.6f, 0});
    h.roadCenterY = 50; // far above: a walking man would die of a fall
    h.goalHeightForDeathCheck = 100;
    h.Run(1, [](float) { return ManInput{true, 0, 0}; });
    EXPECT_TRUE(ball.Alive());
    ball.Die(Man::CauseOfDeath::Fall);
    const float z = ball.CenterPosition().z;
    h.Run(2, [](float) { return ManInput{true, 0, 0}; });
    EXPECT_GT(ball.CenterPosition().z, z + 1) << "still driven by the pointer";
}

} // namespace

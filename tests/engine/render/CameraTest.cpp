/*
 * Checks the camera's conversions between world points, screen pixels and rays, and where its
 * aspect ratio comes from. Each test starts with a new scene on a 540 by 960 screen and one
 * camera, which is moved off the origin and turned about two axes so that a lost translation or
 * rotation shows up. Expected values come from the transform's own axes or from converting back
 * again, not from stored pixel positions.
 */
#include <gtest/gtest.h>

#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        SceneManager::CreateScene("Test");
        go = GameObject::Create("Cam");
        go->transform()->SetPositionAndRotation({1, 2, -5}, Quaternion::Euler(15, -20, 0));
        cam = go->AddComponent<Camera>();
    }
    void TearDown() override { SceneManager::Reset(); }
    GameObject* go = nullptr;
    Camera* cam = nullptr;
};

void ExpectNear(const Vector3& a, const Vector3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST_F(CameraTest, WorldScreenRoundTrips) {
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        for (Vector3 p : {Vector3(1, 2, 5), Vector3(-3, 0.5f, 20), Vector3(2, 4, 1)}) {
            Vector3 s = cam->WorldToScreenPoint(p);
            // The allowed error grows with depth, since s.z is the view distance: 0.004 at depth
            // 1, but 0.022 at depth 10.
            ExpectNear(cam->ScreenToWorldPoint(s), p, 2e-3f * (1 + s.z));
        }
    }
}

TEST_F(CameraTest, ScreenCentreLooksAlongForwardAndDepthIsViewDistance) {
    Ray r = cam->ScreenPointToRay({270, 480, 0});
    ExpectNear(r.direction, go->transform()->forward(), 1e-4f);
    // The ray starts on the near plane, not at the camera's position.
    ExpectNear(r.origin, go->transform()->position() + go->transform()->forward() * cam->nearClipPlane, 1e-4f);
    Vector3 ahead = go->transform()->position() + go->transform()->forward() * 7;
    Vector3 s = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 270, 1e-2f);
    EXPECT_NEAR(s.y, 480, 1e-2f);
    EXPECT_NEAR(s.z, 7, 1e-4f);
}

TEST_F(CameraTest, RaysThroughAPointHitWhatProjectsThere) {
    Vector3 target(3, 1, 12);
    Vector3 s = cam->WorldToScreenPoint(target);
    Ray r = cam->ScreenPointToRay(s);
    // Measured from the ray's own origin on the near plane, so both directions describe the same
    // line.
    Vector3 toTarget = (target - r.origin).normalized();
    ExpectNear(r.direction, toTarget, 1e-4f);
    // Up on the screen is up in the world, right is right: the axes are not flipped.
    EXPECT_GT(cam->WorldToScreenPoint(target + go->transform()->up()).y, s.y);
    EXPECT_GT(cam->WorldToScreenPoint(target + go->transform()->right()).x, s.x);
}

TEST_F(CameraTest, AspectFollowsTheTargetTexture) {
    EXPECT_FLOAT_EQ(cam->aspect(), 540.0f / 960.0f);
    // A 200 by 100 texture takes over from the screen, so the ratio goes from 0.5625 to 2.
    cam->setTargetTexture(std::make_shared<RenderTexture>(200, 100));
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    EXPECT_EQ(Camera::main(), nullptr); // a texture camera is not the main camera
    EXPECT_THROW(RenderTexture(0, 10), std::invalid_argument);
    EXPECT_THROW(RenderTexture(10, 10, 8), std::invalid_argument);
}

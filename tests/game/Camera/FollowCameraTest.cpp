// The follow camera: which mode the camera version selects, what each mode frames and how it tilts, and
// the snap of the rig at level load.
#include <limits>

#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "framework/camera/PhysicCameraController.h"
#include "tests/game/Flow/MainFixture.h"

using engine::Quaternion;
using engine::Vector3;
using Pelmo::PhysicCameraController;

namespace {
// Used as a time step so large that all smoothing reaches its goal in one UpdateCamera call, which
// lets the tests compare end values directly.
constexpr float kLargest = std::numeric_limits<float>::max();

float AngleBetween(const Vector3& a, const Vector3& b) { return Vector3::Angle(a, b); }
} // namespace

// Launches the game with a chosen camera version in its level table and reads the rig's goal.
// Tests script the level's player, road and ground through Level(), then call UpdateCamera to have
// the goal worked out again.
class MainCamera : public MainFixture {
protected:
    void SetUp() override {
        MainFixture::SetUp();
        // Fixes a portrait screen of 9:16, since what fits between the side margins depends on the
        // aspect ratio.
        engine::Screen::SetSize(540, 960);
    }
    // The table has to be written before Launch. The result can be null, so callers assert on it
    // before they touch the rig.
    Main* LaunchWithCamera(int tableVersion) {
        WriteTable("\"cameraVersion\": " + std::to_string(tableVersion));
        return Launch();
    }
    PhysicCameraController& Rig() const { return *main->cameraController.get(); }
    // Takes the goal and not the camera's present rotation, so the checks do not depend on how far
    // the rig has moved.
    Vector3 ViewForward() const { return Rig().RotationGoal() * Vector3::forward(); }
};

// A table version of -1 leaves the choice to the AB value; mode is the camera version expected in
// the end.
struct SelectionCase {
    int tableVersion;
    const char* abCamera; // --ab Camera=…, or nullptr
    int mode;
};

class MainCameraSelection : public MainCamera, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(MainCameraSelection, TableVersionFirstThenTheAbValue) {
    const SelectionCase& c = GetParam();
    // Must come before the launch, when the game picks its camera version.
    if (c.abCamera) Pelmo::HyperCasual::AbTestOverrides::Set({{"LevelTable", "42"}, {"Camera", c.abCamera}});
    ASSERT_NE(LaunchWithCamera(c.tableVersion), nullptr);
    EXPECT_EQ(main->CameraVersion(), c.mode);
    // Modes 20 and 28 turn the rig's collider switching off; the others leave it as authored.
    const bool switchingOff = c.mode == 20 || c.mode == 28;
    // Compares two truth values, so it fails both when mode 20 or 28 keeps the switching and when
    // another mode loses it.
    EXPECT_EQ(Rig().colliderDisableThreshold == PhysicCameraController::kNoSwitching, switchingOff);
}

// With neither source set the mode is 20. An AB value of "0" really selects mode 0 and does not
// count as unset, and table version 5 wins over AB value 28.
INSTANTIATE_TEST_SUITE_P(Versions, MainCameraSelection,
                         ::testing::Values(SelectionCase{-1, nullptr, 20}, SelectionCase{10, nullptr, 10},
                                           SelectionCase{3, nullptr, 3}, SelectionCase{-1, "28", 28},
                                           SelectionCase{-1, "0", 0}, SelectionCase{5, "28", 5}));

TEST_F(MainCamera, ModeZeroTiltsTheRoadForwardOrLooksAlongXInSideView) {
    ASSERT_NE(LaunchWithCamera(0), nullptr);
    // A road turned by 30° tells the road's axes from the world's: the tilt must go about the
    // road's right, not about x.
    const Quaternion road = Quaternion::AngleAxis(30, Vector3::up());
    Level()->roadPose = road;
    main->UpdateCamera(kLargest);
    const Vector3 expected = Quaternion::AngleAxis(main->followCamera.settings.cameraAngleX, road * Vector3::right()) *
                             (road * Vector3::forward());
    EXPECT_LT(AngleBetween(ViewForward(), expected), 0.05f);
    main->followCamera.settings.sideView = true;
    // Side view ignores the road's turn, so the goal is the world's x axis although the road still
    // points 30° away from z.
    main->UpdateCamera(kLargest);
    EXPECT_LT(AngleBetween(ViewForward(), Vector3::right()), 0.05f);
}

// Without ground below the character the whole largest height tilt applies, and mode 10 tilts twice.
TEST_F(MainCamera, ModeTenWithoutGroundTiltsTwiceTheFullAngle) {
    ASSERT_NE(LaunchWithCamera(10), nullptr);
    Level()->hasGround = false;
    Level()->cameraAngleXOffset = 3;
    // The expected direction is plain forward with tilts only, so this blend is set to zero first.
    main->followCamera.settings.moveForwardBlend5 = 0;
    main->UpdateCamera(kLargest);
    const auto& cs = main->followCamera.settings;
    // The level's own offset, the base angle and the full height tilt add up first, and the sum is
    // then doubled; the offset of 3 alone thus contributes 6°.
    const float angle = 3 + cs.cameraAngleX + cs.angleXMax10;
    const Vector3 expected = Quaternion::AngleAxis(2 * angle, Vector3::right()) * Vector3::forward();
    EXPECT_LT(AngleBetween(ViewForward(), expected), 0.05f);
}

TEST_F(MainCamera, ModeTenLooksAcrossTheRoadAfterTheGoalFromTheSideItFaces) {
    ASSERT_NE(LaunchWithCamera(10), nullptr);
    Level()->player.goaled = true;
    Level()->groundY = -1000; // far below: full height tilt, as without ground
    main->UpdateCamera(kLargest);
    const Vector3 view = ViewForward();
    // Either side of the road is accepted here, so only the size of x counts.
    EXPECT_GT(std::abs(view.x), 0.5f) << "across the road";
    EXPECT_NEAR(view.z, 0, 1e-3f);
    // Twenty more steps keep the same side.
    for (int i = 0; i < 20; ++i) main->UpdateCamera(1.0f / 240);
    // The product is positive only while both x values have the same sign, so a camera that flips
    // to the other side fails.
    EXPECT_GT(ViewForward().x * view.x, 0);
}

TEST_F(MainCamera, ModeTwentyEightStartsFromTheCurrentRadiusAndGrowsWithSpeed) {
    ASSERT_NE(LaunchWithCamera(28), nullptr);
    const auto& cs = main->followCamera.settings;
    // Checked before the test makes any update of its own, so a radius still growing from zero
    // after launch would show up.
    const float atRest = cs.viewRadius * cs.velocityRadiusFactorBase28;
    EXPECT_NEAR(main->followCamera.ViewRadiusSmoothed(), atRest, 1e-5f) << "no glide up from zero";
    Level()->player.centerVelocity = {0, 0, 10};
    main->UpdateCamera(kLargest);
    // A speed of 10 adds ten times the speed factor to the resting factor, and the sum scales the
    // view radius.
    EXPECT_NEAR(main->followCamera.ViewRadiusSmoothed(),
                cs.viewRadius * (cs.velocityRadiusFactorBase28 + 10 * cs.velocityRadiusFactor28), 1e-4f);
}

// The character is framed inside the margins in every mode once the rig has converged.
class MainCameraFraming : public MainCamera, public ::testing::WithParamInterface<int> {};

TEST_P(MainCameraFraming, CharacterInsideTheMarginsAfterLoad) {
    WriteTable("\"cameraVersion\": " + std::to_string(GetParam()));
    dir.Write("content/Levels/Test/L1.json", R"({ "name": "L1", "components": [ { "type": "FakeLevel" } ] })");
    ASSERT_NE(Launch(), nullptr);
    // Taken before the button press, because the launch has already counted loads and the wait
    // must end only on a new one.
    const int loads = Loads();
    // The next level's character stands far from the first one's.
    main->systemService->OnNextLevelButton();
    ASSERT_TRUE(FramesUntil([&] { return Loads() > loads; }));
    FakeLevel* level = Level();
    // Set after the load, since the new level object starts with default values. Both centres move
    // together so that they describe one character.
    level->player.centerPosition = level->player.massCenter = {30, 4, 200};
    level->roadCenter = {30, 3, 200};
    main->UpdateCamera(kLargest);
    // UpdateCamera only sets the goal; Converge then brings the camera there, which the distance
    // check confirms before anything is projected.
    Rig().Converge();
    engine::Camera* camera = main->mainCamera.get();
    EXPECT_LT(Vector3::Distance(camera->transform()->position(), Rig().PositionGoal()), 1e-3f);
    const Vector3 seen = camera->WorldToViewportPoint(level->player.centerPosition);
    // A point behind the camera can also project to coordinates within the margins, so the depth
    // has to be positive as well.
    EXPECT_GT(seen.z, 0);
    EXPECT_GE(seen.x, FollowCamera::kLeftMargin - 1e-3f);
    EXPECT_LE(seen.x, 1 - FollowCamera::kRightMargin + 1e-3f);
    EXPECT_GE(seen.y, FollowCamera::kBottomMargin - 1e-3f);
    EXPECT_LE(seen.y, 1 - FollowCamera::kTopMargin + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Modes, MainCameraFraming, ::testing::Values(0, 5, 7, 10, 20, 28));

// Loading a level converges the camera at once: no glide from the previous level's place.
TEST_F(MainCamera, LevelLoadSnapsTheCameraToTheNewGoal) {
    ASSERT_NE(LaunchWithCamera(-1), nullptr);
    Level()->player.centerPosition = Level()->player.massCenter = {0, 0, 150};
    // Gives the camera time to reach the character at z = 150; otherwise there would be no long
    // way back to jump.
    Frames(30);
    const Vector3 before = main->mainCamera->transform()->position();
    const int loads = Loads();
    main->systemService->OnNextLevelButton();
    ASSERT_TRUE(FramesUntil([&] { return Loads() > loads; }));
    // Read as soon as the load is seen, with no further frames, so a camera still gliding would be
    // caught far from its goal.
    const Vector3 after = main->mainCamera->transform()->position();
    EXPECT_GT(Vector3::Distance(before, after), 50) << "the camera did not jump to the new level";
    EXPECT_LT(Vector3::Distance(after, Rig().PositionGoal()), 0.05f);
    EXPECT_LT(after.magnitude(), 30) << "it frames the new character at the origin";
}

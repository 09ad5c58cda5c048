// Joint-state resets, captures and cuts on a small floating articulation.
#include "framework/physics/ArticulationBodyUtility.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;
using Pelmo::ArticulationBodyUtility;

namespace {

// Holds a chain Root, Upper, Lower, Tip that is already moving when a test starts. Read from the
// root, the joint vectors have 11 entries: 0 to 5 for the floating root, 6 to 8 for the spherical
// joint of Upper, 9 for Lower and 10 for Tip. That layout is why the loops below start at 6.
class ArticulationBodyUtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = SceneManager::CreateScene("utility");
        // The listener captures the fixture, so TearDown must remove it before the fixture goes
        // away. It keeps warnings only, and one raised during the set-up would count in the tests
        // as well.
        logId = Log::AddListener([this](LogLevel level, const std::string& m, const std::string&) {
            if (level == LogLevel::Warning) warnings.push_back(m);
        });
        // Parents come first, because MakeBody attaches the new object to the transform of an
        // existing parent.
        root = MakeBody("Root", nullptr, ArticulationJointType::Fixed);
        upper = MakeBody("Upper", root, ArticulationJointType::Spherical);
        lower = MakeBody("Lower", upper, ArticulationJointType::Revolute);
        tip = MakeBody("Tip", lower, ArticulationJointType::Prismatic);
        // Swing the limbs for a while so that every joint has a position and a velocity.
        upper->AddTorque({0, 0, 3}, ForceMode::Impulse);
        lower->AddForce({2, 0, 1}, ForceMode::Impulse);
        tip->AddForce({1, 0, 0}, ForceMode::Impulse);
        // 40 steps of 1/240 s are a sixth of a second.
        Step(40);
    }
    void TearDown() override {
        Log::RemoveListener(logId);
        SceneManager::Reset();
    }
    ArticulationBody* MakeBody(const char* name, ArticulationBody* parent, ArticulationJointType type) {
        GameObject* go = GameObject::Create(name, scene);
        if (parent) {
            go->transform()->SetParent(parent->transform(), false);
            // Set after SetParent, so the offset is measured in the parent's frame and each body
            // hangs one unit below the last.
            go->transform()->setLocalPosition({0, -1, 0});
        }
        auto* b = go->AddComponent<ArticulationBody>();
        b->jointType = type;
        // All locks are opened for each body alike; the joint type then decides how many of these
        // axes become degrees of freedom, three for Upper and one each for Lower and Tip.
        b->twistLock = b->swingYLock = b->swingZLock = b->linearLockX = ArticulationDofLock::Free;
        // One unit above the body's own origin, which is the parent's origin in the starting pose,
        // so a limb swings about its parent's position.
        b->anchorPosition = {0, 1, 0};
        return b;
    }
    // Advances the physics scene directly, without running any frame.
    void Step(int n) {
        for (int i = 0; i < n; ++i) PhysicsScene::Of(scene).Simulate(1.0f / 240);
    }
    static std::vector<float> Positions(ArticulationBody* b) {
        std::vector<float> v;
        b->GetJointPositions(v);
        return v;
    }
    static std::vector<float> Velocities(ArticulationBody* b) {
        std::vector<float> v;
        b->GetJointVelocities(v);
        return v;
    }
    static void ExpectNear(const std::vector<float>& a, const std::vector<float>& b, float tolerance) {
        // Stops the helper before the loop can read past the shorter vector. It leaves only this
        // helper, and the calling test carries on.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "entry " << i;
    }
    Scene* scene = nullptr;
    int logId = 0;
    std::vector<std::string> warnings;
    ArticulationBody *root = nullptr, *upper = nullptr, *lower = nullptr, *tip = nullptr;
};

// The teleport moves and turns the root, and the reset that follows must clear the joints without
// pulling the root back. Three links of one unit below y = 2 put the tip at y = -1, and the turn
// about the vertical axis does not shift a chain that hangs straight down.
TEST_F(ArticulationBodyUtilityTest, TeleportRootThenResetBranchZeroesEveryJoint) {
    root->TeleportRoot({5, 2, -1}, Quaternion::Euler(0, 90, 0));
    ArticulationBodyUtility::ResetBranch(root);
    std::vector<float> q = Positions(root), qd = Velocities(root);
    for (size_t i = 6; i < q.size(); ++i) {
        EXPECT_NEAR(q[i], 0, 1e-6) << i;
        EXPECT_NEAR(qd[i], 0, 1e-6) << i;
    }
    EXPECT_LT((root->transform()->position() - Vector3(5, 2, -1)).magnitude(), 1e-5f);
    // At rest pose the chain hangs straight below the root in the root's frame.
    EXPECT_LT((tip->transform()->position() - Vector3(5, -1, -1)).magnitude(), 1e-4f);
}

// Starting from Upper covers each joint of the chain, so all velocity entries from 6 on must be
// zero. The positions are copied before the call to show that only velocities change.
TEST_F(ArticulationBodyUtilityTest, ResetVelocityBranchStopsTheBranchButKeepsThePose) {
    std::vector<float> q = Positions(root);
    ArticulationBodyUtility::ResetVelocityBranch(upper);
    std::vector<float> qd = Velocities(root);
    for (size_t i = 6; i < qd.size(); ++i) EXPECT_NEAR(qd[i], 0, 1e-6) << i;
    EXPECT_LT(upper->velocity().magnitude(), 1e-5f);
    EXPECT_LT(upper->angularVelocity().magnitude(), 1e-5f);
    ExpectNear(Positions(root), q, 1e-6f);
}

// Nodes are stored from the root downwards, so Upper is node 1 with three positions. The root has
// no joint of its own, and its six entries are kept apart in rootJointPositions.
TEST_F(ArticulationBodyUtilityTest, GetStateSetStateRoundTrip) {
    ArticulationBodyUtility::State saved = ArticulationBodyUtility::GetState(root);
    ASSERT_EQ(saved.nodes.size(), 4u);
    EXPECT_EQ(saved.nodes[1].objectName, "Upper");
    EXPECT_EQ(saved.nodes[1].instanceId, upper->instanceId());
    EXPECT_EQ(saved.nodes[1].positions.size(), 3u);
    EXPECT_EQ(saved.rootJointPositions.size(), 6u);
    std::vector<float> q = Positions(root), qd = Velocities(root);
    Vector3 tipAt = tip->transform()->position();

    // A further quarter of a second moves the chain away from the saved state, otherwise restoring
    // it would prove nothing.
    Step(60);
    ArticulationBodyUtility::SetState(root, saved);
    ExpectNear(Positions(root), q, 1e-5f);
    ExpectNear(Velocities(root), qd, 1e-5f);
    EXPECT_LT((tip->transform()->position() - tipAt).magnitude(), 1e-4f);
    // A state taken from the same chain must fit without any mismatch message.
    EXPECT_TRUE(warnings.empty());
}

// A node whose entry count does not match is left out whole, not filled in part. Without the three
// values of Upper, 6 + 1 + 1 = 8 of the 11 entries are filled, and the second warning reports that
// count.
TEST_F(ArticulationBodyUtilityTest, SetStateWarnsAboutMismatchedAndMissingNodes) {
    ArticulationBodyUtility::State saved = ArticulationBodyUtility::GetState(root);
    saved.nodes[1].positions.pop_back(); // Upper: 2 entries for 3 dofs
    ArticulationBodyUtility::SetState(root, saved);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "dofCount Mismatch! : Upper");
    EXPECT_EQ(warnings[1], "all dof value not filled. 8/11");
}

// Lower becomes the root of a second articulation and takes Tip along, while Root keeps only
// Upper. World positions and velocities are recorded first, because the cut changes parents and
// joint indices but must not move or stop anything.
TEST_F(ArticulationBodyUtilityTest, CutMakesTheBranchItsOwnArticulationKeepingPosesAndVelocities) {
    GameObject* debris = GameObject::Create("Debris", scene);
    std::vector<ArticulationBody*> all{root, upper, lower, tip};
    std::vector<Vector3> pos, vel;
    for (auto* b : all) {
        pos.push_back(b->transform()->position());
        vel.push_back(b->velocity());
    }
    std::vector<float> q = Positions(root);
    ArticulationBodyUtility::Cut(root, lower, debris->transform());

    EXPECT_TRUE(lower->isRoot());
    EXPECT_EQ(root->dofCount(), 0);
    EXPECT_EQ(upper->index(), 1);
    EXPECT_EQ(Positions(root).size(), 9u); // 6 root entries and the shoulder
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_LT((all[i]->transform()->position() - pos[i]).magnitude(), 1e-5f) << i;
        EXPECT_LT((all[i]->velocity() - vel[i]).magnitude(), 1e-4f) << i;
    }
    for (int i = 6; i < 9; ++i) EXPECT_NEAR(Positions(root)[static_cast<size_t>(i)], q[static_cast<size_t>(i)], 1e-5);
    // Tip used to be the last of the 11 entries. It no longer belongs to Root's vector, so its
    // value is now read from the body itself.
    EXPECT_NEAR(tip->jointPosition()[0], q.back(), 1e-5);
}

} // namespace

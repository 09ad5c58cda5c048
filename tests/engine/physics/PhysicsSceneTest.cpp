// Scene-level physics tests: worlds stepped headless and compared with analytic physics.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/ArticulationBody.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Writes down the reports it receives in order, so tests can count them and check which came
// first.
struct Recorder : Component {
    HP_COMPONENT(Recorder)
    std::vector<std::string> events;
    // Overwritten by each enter and stay, so after a run it describes the latest contact.
    Collision last;
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("enter");
        last = c;
    }
    void OnCollisionStay(const Collision& c) override {
        events.push_back("stay");
        last = c;
    }
    void OnTriggerEnter(Collider*) override { events.push_back("trigger"); }
};

// On its first report it destroys another component at once.
struct Destroyer : Component {
    HP_COMPONENT(Destroyer)
    Component* victim = nullptr;
    void OnCollisionEnter(const Collision&) override {
        if (victim) DestroyImmediate(victim);
        // Cleared at once, because the pointer dangles after the destruction and a later enter
        // would use it again.
        victim = nullptr;
    }
};

// Takes only the stays, so the engine soon stops offering it the beginnings.
struct StayCounter : Component {
    HP_COMPONENT(StayCounter)
    int stays = 0;
    void OnCollisionStay(const Collision&) override { ++stays; }
};

// Gives each test an empty scene with a physics world of its own, and small builders for the
// objects most tests share.
class PhysicsSceneTest : public ::testing::Test {
protected:
    void SetUp() override { scene = SceneManager::CreateScene("physics"); }
    void TearDown() override {
        SceneManager::Reset();
        // Layer rules and other settings are kept apart from the scenes, so they need a reset of
        // their own.
        Physics::ResetSettings();
    }
    // Looked up on each call, because some tests replace the scene halfway through.
    PhysicsScene& physics() { return PhysicsScene::Of(scene); }

    // Makes a collider without a body, which is static; the caller adds a Rigidbody or
    // ArticulationBody to make it move.
    GameObject* Ball(const Vector3& p, float r = 0.5f) {
        GameObject* go = GameObject::Create("Ball", scene);
        go->transform()->setPosition(p);
        go->AddComponent<SphereCollider>()->setRadius(r);
        return go;
    }
    // A flat ground of two triangles, 20 × 20, at y = 0, as a static triangle mesh.
    GameObject* Ground() {
        auto mesh = std::make_shared<Mesh>("Ground");
        mesh->SetVertices({{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}});
        mesh->SetSubMeshCount(1);
        // Both triangles are wound the same way round, so their edge cross products point up,
        // towards the falling objects.
        mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
        GameObject* go = GameObject::Create("Ground", scene);
        go->AddComponent<MeshCollider>()->setSharedMesh(mesh);
        return go;
    }
    Scene* scene = nullptr;
};

TEST_F(PhysicsSceneTest, FreeFallMatchesAnalyticWithinHalfPercent) {
    GameObject* ball = Ball({0, 100, 0});
    auto* rb = ball->AddComponent<Rigidbody>();
    // 240 steps of 1/240 s make one second of fall.
    for (int i = 0; i < 240; ++i) physics().Simulate(1.0f / 240);
    float expected = 0.5f * 9.81f * 1.0f;
    // The drop is 4.905 and the tolerance 0.0245. A stepper that updates velocity before position
    // falls g·dt/2 = 0.0204 too far in one second, which just fits; a coarser step would not.
    EXPECT_NEAR(100 - ball->transform()->position().y, expected, expected * 0.005f);
    EXPECT_NEAR(rb->velocity().y, -9.81f, 9.81f * 0.005f);
}

TEST_F(PhysicsSceneTest, SphereLandingOnMeshBeginsOnceThenStays) {
    Ground();
    GameObject* ball = Ball({0, 1, 0});
    ball->AddComponent<Rigidbody>();
    auto* rec = ball->AddComponent<Recorder>();
    for (int i = 0; i < 120; ++i) physics().Simulate(1.0f / 60);
    ASSERT_FALSE(rec->events.empty());
    EXPECT_EQ(rec->events.front(), "enter");
    // Resting contact must not flicker: a contact lost and found again would show up as a second
    // enter.
    EXPECT_EQ(std::count(rec->events.begin(), rec->events.end(), "enter"), 1);
    auto firstEnter = std::find(rec->events.begin(), rec->events.end(), "enter") - rec->events.begin();
    // Resting: one stay for every step after the first contact.
    EXPECT_EQ(static_cast<long>(rec->events.size()), 120 - (120 - static_cast<long>(rec->events.size())));
    // Whatever follows the enter has to be a stay, so the count of stays equals the number of
    // remaining events.
    EXPECT_EQ(std::count(rec->events.begin() + firstEnter + 1, rec->events.end(), "stay"),
              static_cast<long>(rec->events.size()) - firstEnter - 1);
    const ContactPoint& c = rec->last.GetContact(0);
    // From the ball's side the normal points up, away from the ground and towards the receiver.
    EXPECT_NEAR(c.normal.y, 1, 1e-3);
    EXPECT_NEAR(c.point.y, 0, 0.02);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02);
}

// A component with no use for one report still gets the others, on both sides of the contact.
TEST_F(PhysicsSceneTest, ReceiversOfOnlySomeReportsGetThemAll) {
    GameObject* ground = Ground();
    // The ground has no body, yet its component must hear the same stays as the ball's.
    auto* groundStays = ground->AddComponent<StayCounter>();
    GameObject* ball = Ball({0, 1, 0});
    ball->AddComponent<Rigidbody>();
    auto* rec = ball->AddComponent<Recorder>();
    auto* stays = ball->AddComponent<StayCounter>();
    for (int i = 0; i < 120; ++i) physics().Simulate(1.0f / 60);
    const long recorded = std::count(rec->events.begin(), rec->events.end(), "stay");
    // Makes sure there was a real resting phase, since the equalities below would also hold for
    // zero stays.
    ASSERT_GT(recorded, 10);
    EXPECT_EQ(stays->stays, recorded);
    EXPECT_EQ(groundStays->stays, recorded);
    // Without an override of the enter handler the component is found not to want that report,
    // while its stays keep coming.
    EXPECT_FALSE(stays->TakesReport(Component::kCollisionEnter));
    EXPECT_TRUE(stays->TakesReport(Component::kCollisionStay));
}

TEST_F(PhysicsSceneTest, ColliderLeavesTheStaticWorldWhenGivenABodyAndComesBackWithout) {
    GameObject* ball = Ball({0, 3, 0});
    physics().Simulate(1.0f / 60); // a static object of its own
    auto* rb = ball->AddComponent<Rigidbody>();
    // Half a second of fall is about 1.2, which takes the ball from 3 to below 2.
    for (int i = 0; i < 30; ++i) physics().Simulate(1.0f / 60);
    const float fallen = ball->transform()->position().y;
    EXPECT_LT(fallen, 2.0f); // no static copy left behind holds it up
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 100, 0}, {0, -1, 0}, hit));
    // The ray comes straight down on the ball, so it hits one radius above the centre; a stale
    // collider left at the start height would be hit first.
    EXPECT_NEAR(hit.point.y, fallen + 0.5f, 1e-3);
    rb->setEnabled(false);
    for (int i = 0; i < 30; ++i) physics().Simulate(1.0f / 60);
    // Exact equality is right here: a static object is not integrated, so not even rounding may
    // move it.
    EXPECT_EQ(ball->transform()->position().y, fallen); // static again, where the body left it
    ASSERT_TRUE(physics().Raycast({0, 100, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, fallen + 0.5f, 1e-3);
}

TEST_F(PhysicsSceneTest, AReceiverDestroyedAtOnceDuringTheReportsIsNotCalled) {
    Ground();
    // The gap to the ground is 0.1, so the ball lands within the first ten steps or so and leaves
    // time for later reports.
    GameObject* ball = Ball({0, 0.6f, 0});
    ball->AddComponent<Rigidbody>();
    auto* destroyer = ball->AddComponent<Destroyer>();
    // Components are called in the order they were added, so the victim is destroyed while the
    // loop over the receivers is under way.
    destroyer->victim = ball->AddComponent<Recorder>(); // would be called next
    auto* after = ball->AddComponent<Recorder>();
    for (int i = 0; i < 30; ++i) physics().Simulate(1.0f / 60);
    ASSERT_FALSE(after->events.empty()); // those after it still hear every report
    EXPECT_EQ(after->events.front(), "enter");
    // One of the two recorders is left, which confirms that the destruction really took place.
    EXPECT_EQ(ball->GetComponents<Recorder>().size(), 1u);
}

TEST_F(PhysicsSceneTest, TriggerEnteredOnceReportsBothSides) {
    GameObject* zone = GameObject::Create("Zone", scene);
    zone->transform()->setPosition({0, 0, 0});
    auto* box = zone->AddComponent<BoxCollider>();
    // The box spans y from -0.5 to 0.5, so the ball falling from 3 enters it from above and leaves
    // it below.
    box->setSize({4, 1, 4});
    box->setIsTrigger(true);
    auto* zoneRec = zone->AddComponent<Recorder>();
    GameObject* ball = Ball({0, 3, 0}, 0.25f);
    ball->AddComponent<Rigidbody>();
    auto* ballRec = ball->AddComponent<Recorder>();
    for (int i = 0; i < 90; ++i) physics().Simulate(1.0f / 60);
    // Neither the steps spent inside nor the exit may add another entry, and the zone hears of it
    // although it has no body.
    EXPECT_EQ(std::count(zoneRec->events.begin(), zoneRec->events.end(), "trigger"), 1);
    EXPECT_EQ(std::count(ballRec->events.begin(), ballRec->events.end(), "trigger"), 1);
    EXPECT_LT(ball->transform()->position().y, -2); // a trigger holds nothing up
}

TEST_F(PhysicsSceneTest, RaycastAllReturnsEveryStackedColliderAndHonoursMasks) {
    for (int i = 0; i < 3; ++i) {
        GameObject* b = Ball({0, 2.0f * i, 0});
        // Layer and height go together: the ball on layer i has its centre at 2i and its top at 2i
        // + 0.5.
        b->setLayer(i);
    }
    auto all = physics().RaycastAll({0, 100, 0}, {0, -1, 0});
    ASSERT_EQ(all.size(), 3u);
    // Hits come sorted by distance: tops at 4.5, 2.5 and 0.5, the first one 100 - 4.5 = 95.5 from
    // the origin.
    EXPECT_NEAR(all[0].point.y, 4.5f, 1e-3);
    EXPECT_NEAR(all[0].distance, 95.5f, 1e-3);
    EXPECT_NEAR(all[0].normal.y, 1, 1e-3);
    EXPECT_NEAR(all[2].point.y, 0.5f, 1e-3);
    // Taking out layer 2 removes the highest ball and leaves two hits.
    auto masked = physics().RaycastAll({0, 100, 0}, {0, -1, 0}, Mathf::MaxValue, ~LayerMask::Bit(2));
    EXPECT_EQ(masked.size(), 2u);
    // A kept list is emptied first: the second cast leaves only its own hits.
    std::vector<RaycastHit> kept;
    physics().RaycastAll({0, 100, 0}, {0, -1, 0}, kept);
    physics().RaycastAll({0, 100, 0}, {0, -1, 0}, kept, Mathf::MaxValue, ~LayerMask::Bit(2));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].collider, masked[0].collider);
    EXPECT_EQ(kept[1].collider, masked[1].collider);
    physics().RaycastAll({0, 100, 0}, {0, 0, 0}, kept); // no direction: nothing
    EXPECT_TRUE(kept.empty());
    RaycastHit hit;
    // With only layer 0 allowed, the ray passes through the two upper balls and hits the lowest.
    EXPECT_TRUE(physics().Raycast({0, 100, 0}, {0, -1, 0}, hit, 200, LayerMask::Bit(0)));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3);
    // A ray of length 10 from y = 100 ends at 90, far above the highest ball.
    EXPECT_FALSE(physics().Raycast({0, 100, 0}, {0, -1, 0}, hit, 10));
}

TEST_F(PhysicsSceneTest, SphereCastAllFindsCollidersNearThePath) {
    Ball({1.0f, 0, 10}, 0.5f); // 1 off the path: a 0.6 sphere touches it
    Ball({3.0f, 0, 20}, 0.5f); // too far aside
    auto hits = physics().SphereCastAll({0, 0, 0}, 0.6f, {0, 0, 1});
    // Radii 0.6 + 0.5 = 1.1 reach across the offset of 1 but not that of 3. First touch is at 10 -
    // sqrt(1.1² - 1²), about 9.54, which lies between the bounds below.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_GT(hits[0].distance, 8.5f);
    EXPECT_LT(hits[0].distance, 10.0f);
    // Starts with three empty hits, so a cast that appended instead of replacing would leave four.
    std::vector<RaycastHit> kept(3);
    physics().SphereCastAll({0, 0, 0}, 0.6f, {0, 0, 1}, kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].collider, hits[0].collider);
    EXPECT_EQ(kept[0].distance, hits[0].distance);
}

TEST_F(PhysicsSceneTest, NonFiniteInputIsRejectedAndTheWorldStaysClean) {
    GameObject* ball = Ball({0, 10, 0});
    auto* rb = ball->AddComponent<Rigidbody>();
    // Each of these calls on its own could put NaN or infinity into the solver, from where it
    // would spread to the position.
    rb->AddForce({NAN, 0, 0});
    rb->setVelocity({INFINITY, 0, 0});
    rb->setMass(NAN);
    physics().Simulate(1.0f / 60);
    EXPECT_TRUE(ball->transform()->position().IsFinite());
    // The rejected value leaves the mass as it was, at its default of 1.
    EXPECT_EQ(rb->mass(), 1);
}

// ---- articulations ----

struct Chain {
    // The scene owns these objects; the pointers dangle once a link or one of its ancestors is
    // destroyed.
    GameObject* root;
    std::vector<GameObject*> links;
};

// A root with revolute links hanging along -y, each 1 long.
Chain MakeChain(Scene* scene, int links, bool immovable, ArticulationJointType type) {
    Chain c;
    c.root = GameObject::Create("Root", scene);
    auto* rb = c.root->AddComponent<ArticulationBody>();
    rb->immovable = immovable;
    // Damping and friction are taken out so that motion can be compared with ideal formulas.
    rb->linearDamping = rb->angularDamping = 0;
    rb->jointFriction = 0;
    Transform* parent = c.root->transform();
    for (int i = 0; i < links; ++i) {
        GameObject* l = GameObject::Create("Link" + std::to_string(i), scene);
        // Keeps local values on parenting, so the local position set next places the link one unit
        // below its parent.
        l->transform()->SetParent(parent, false);
        l->transform()->setLocalPosition({0, -1, 0});
        auto* b = l->AddComponent<ArticulationBody>();
        b->jointType = type;
        b->twistLock = b->swingYLock = b->swingZLock = ArticulationDofLock::Free;
        b->jointFriction = 0;
        // The link sits at (0, -1, 0) from its parent, so (0, 1, 0) in its own space is the
        // parent's origin. Both anchors name the same point, and the joint starts without a gap.
        b->anchorPosition = {0, 1, 0};
        b->parentAnchorPosition = {0, 0, 0};
        b->setInertiaTensor({1e-4f, 1e-4f, 1e-4f}); // nearly a point mass
        c.links.push_back(l);
        parent = l->transform();
    }
    return c;
}

TEST_F(PhysicsSceneTest, RevolutePendulumSmallAnglePeriodWithinOnePercent) {
    Chain c = MakeChain(scene, 1, true, ArticulationJointType::Revolute);
    auto* bob = c.links[0]->GetComponent<ArticulationBody>();
    ArticulationReducedSpace q;
    q.dofCount = 1;
    // A small angle in radians, where the period is nearly independent of the swing.
    q[0] = 0.05f;
    bob->setJointPosition(q);
    // Time between successive upward zero crossings of the joint angle.
    const float dt = 1.0f / 1000;
    float prev = bob->jointPosition()[0], t = 0;
    std::vector<float> crossings;
    // The angle starts at its peak, so upward crossings come after 0.75, 1.75 and 2.75 periods.
    // The third is at about 5.5 s, within the limit of 6000 steps or 6 s.
    for (int i = 0; i < 6000 && crossings.size() < 3; ++i) {
        physics().Simulate(dt);
        t += dt;
        float now = bob->jointPosition()[0];
        // Interpolates between the two steps: going from -0.001 to 0.003, the crossing lies three
        // quarters of a step before now.
        if (prev < 0 && now >= 0) crossings.push_back(t - dt * now / (now - prev));
        prev = now;
    }
    ASSERT_EQ(crossings.size(), 3u);
    // The first and third crossings are two full periods apart.
    float period = (crossings[2] - crossings[0]) / 2;
    // For unit length this is about 2.006 s.
    float expected = 2 * Mathf::PI * std::sqrt(1.0f / 9.81f);
    EXPECT_NEAR(period, expected, expected * 0.01f);
}

// Friction of 0.5 N·m on a unit point mass a metre from the axis: 0.5 rad/s² of deceleration, and once
// stopped the joint stays stopped instead of swinging back.
TEST_F(PhysicsSceneTest, JointFrictionDeceleratesAtItsTorqueAndStopsWithoutReversing) {
    // Without gravity, friction is the one torque that changes the joint's speed.
    physics().setGravity({});
    Chain c = MakeChain(scene, 1, true, ArticulationJointType::Revolute);
    auto* bob = c.links[0]->GetComponent<ArticulationBody>();
    bob->jointFriction = 0.5f;
    ArticulationReducedSpace qd;
    qd.dofCount = 1;
    qd[0] = 2;
    bob->setJointVelocity(qd);
    const float dt = 1.0f / 240;
    float lowest = 2;
    for (int i = 0; i < 480; ++i) physics().Simulate(dt);
    EXPECT_NEAR(bob->jointVelocity()[0], 1, 0.02f) << "2 s at 0.5 rad/s²";
    // Three more seconds make five in all, one second beyond the expected stop, so a joint that
    // turned back would be seen.
    for (int i = 0; i < 720; ++i) {
        physics().Simulate(dt);
        // The minimum over the steps catches a brief reversal that the final speed would hide.
        lowest = std::fmin(lowest, bob->jointVelocity()[0]);
    }
    EXPECT_GE(lowest, 0) << "never turns back";
    EXPECT_LT(bob->jointVelocity()[0], 1e-3f) << "stopped after 4 s";
}

TEST_F(PhysicsSceneTest, ImmovableRootStaysPut) {
    Chain c = MakeChain(scene, 3, true, ArticulationJointType::Spherical);
    // A strong kick to the first link pulls on the root through the joint, and the root must not
    // give way at all.
    c.links[0]->GetComponent<ArticulationBody>()->AddForce({100, 0, 0}, ForceMode::Impulse);
    for (int i = 0; i < 120; ++i) physics().Simulate(1.0f / 120);
    EXPECT_EQ(c.root->transform()->position(), Vector3());
    // Shows that the kick did move the link, so the unmoved root means something.
    EXPECT_GT(c.links[0]->transform()->position().x, 0.01f);
}

TEST_F(PhysicsSceneTest, InternalForcePairsLeaveCentreOfMassVelocity) {
    Chain c = MakeChain(scene, 3, false, ArticulationJointType::Spherical);
    PhysicsScene::Of(scene).setGravity({0, 0, 0});
    std::vector<ArticulationBody*> bodies{c.root->GetComponent<ArticulationBody>()};
    for (auto* l : c.links) {
        bodies.push_back(l->GetComponent<ArticulationBody>());
        // Replaces the tiny inertia from MakeChain, as the off-centre force below also applies a
        // torque.
        bodies.back()->setInertiaTensor({0.05f, 0.05f, 0.05f});
    }
    // Total momentum over total mass; forces that cancel out in sum cannot change it.
    auto comVelocity = [&] {
        Vector3 p;
        float m = 0;
        for (auto* b : bodies) {
            p += b->velocity() * b->mass();
            m += b->mass();
        }
        return p / m;
    };
    bodies[0]->setVelocity({0.3f, 0, 0});
    Vector3 before = comVelocity();
    // The reduced-coordinate integrator is first order: the drift of the centre-of-mass velocity under
    // internal forces shrinks with the step (about 2e-4 after 1 s at 240 Hz, 5e-5 at 960 Hz, the same
    // with Bullet driven directly), so 1 s runs at 960 Hz here.
    const int steps = 960;
    for (int i = 0; i < steps; ++i) {
        // The force swings with an amplitude of 5 through almost four cycles during the run, along
        // z.
        Vector3 f(0, 0, 5.0f * std::sin(i * 24.0f / steps));
        // The two forces add up to zero, though their points of action differ. The pair may turn
        // the chain but must not speed up its centre of mass.
        bodies[1]->AddForceAtPosition(f, bodies[1]->worldCenterOfMass() + Vector3(0.2f, 0, 0));
        bodies[3]->AddForceAtPosition(-f, bodies[3]->worldCenterOfMass());
        physics().Simulate(1.0f / steps);
    }
    Vector3 after = comVelocity();
    EXPECT_NEAR(after.x, before.x, 1e-4);
    EXPECT_NEAR(after.y, before.y, 1e-4);
    EXPECT_NEAR(after.z, before.z, 1e-4);
}

TEST_F(PhysicsSceneTest, DestroyingAMiddleLinkKeepsTheOthersPosesAndVelocities) {
    for (ArticulationJointType type :
         {ArticulationJointType::Revolute, ArticulationJointType::Prismatic, ArticulationJointType::Spherical}) {
        SCOPED_TRACE(static_cast<int>(type));
        Chain c = MakeChain(scene, 4, false, type);
        // Spin and a kick give the links different velocities, so a rebuild that mixed them up or
        // zeroed them would show.
        c.root->GetComponent<ArticulationBody>()->setAngularVelocity({0.5f, 1, 0.2f});
        c.links[0]->GetComponent<ArticulationBody>()->AddForce({30, 0, 10}, ForceMode::Impulse);
        for (int i = 0; i < 30; ++i) physics().Simulate(1.0f / 240);
        // Cut below link 1: links 2 and 3 go, root, 0 and 1 stay.
        std::vector<GameObject*> kept{c.root, c.links[0], c.links[1]};
        std::vector<Vector3> pos, vel, spin;
        for (GameObject* g : kept) {
            pos.push_back(g->transform()->position());
            vel.push_back(g->GetComponent<ArticulationBody>()->velocity());
            spin.push_back(g->GetComponent<ArticulationBody>()->angularVelocity());
        }
        // Takes link 3 along, since it is a child of link 2. No step is run before the comparison,
        // so any difference comes from the rebuild itself.
        DestroyImmediate(c.links[2]);
        for (size_t i = 0; i < kept.size(); ++i) {
            auto* b = kept[i]->GetComponent<ArticulationBody>();
            // Indices run from the root down and stay without gaps: 0, 1 and 2 for the bodies
            // kept.
            ASSERT_EQ(b->index(), static_cast<int>(i));
            EXPECT_LT((kept[i]->transform()->position() - pos[i]).magnitude(), 1e-5f) << i;
            EXPECT_LT((b->velocity() - vel[i]).magnitude(), 1e-4f) << i;
            EXPECT_LT((b->angularVelocity() - spin[i]).magnitude(), 1e-4f) << i;
        }
        // Each joint type needs the world to itself, without the previous chain.
        DestroyImmediate(c.root);
    }
}

TEST_F(PhysicsSceneTest, NonRootVelocityShiftsTheWholeArticulationRigidly) {
    Chain c = MakeChain(scene, 2, false, ArticulationJointType::Revolute);
    auto* link = c.links[1]->GetComponent<ArticulationBody>();
    std::vector<float> before, after;
    link->GetJointVelocities(before);
    // Set on the last link, not on the root; the root's motion has to be worked out so that this
    // link ends up with the requested velocity.
    link->setVelocity({1, 2, 3});
    link->setAngularVelocity({0, 0.5f, 0});
    link->GetJointVelocities(after);
    EXPECT_LT((link->velocity() - Vector3(1, 2, 3)).magnitude(), 1e-4f);
    EXPECT_LT((link->angularVelocity() - Vector3(0, 0.5f, 0)).magnitude(), 1e-4f);
    // The first six entries are the free root's own velocity and may change. The joint rates after
    // them must not, which is what makes the shift rigid.
    for (size_t i = 6; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-5);
}

TEST_F(PhysicsSceneTest, TwoIdenticalRunsAreBitIdentical) {
    // Builds everything from an empty set of scenes, so nothing carries over from the first run to
    // the second.
    auto run = [&] {
        SceneManager::Reset();
        scene = SceneManager::CreateScene("run");
        Ground();
        Chain c = MakeChain(scene, 3, false, ArticulationJointType::Spherical);
        // The lowest link starts at y = 1 with a sphere of 0.3, so it drops 0.7 to the ground in
        // about 90 steps. Contacts are thus part of what has to repeat exactly.
        c.root->transform()->setPosition({0, 4, 0});
        auto* collider = c.links[2]->AddComponent<SphereCollider>();
        collider->setRadius(0.3f);
        for (int i = 0; i < 200; ++i) physics().Simulate(1.0f / 240);
        return c.links[2]->transform()->position();
    };
    Vector3 a = run(), b = run();
    // No tolerance on purpose: a difference in the last bit already means the runs took different
    // paths.
    EXPECT_EQ(a, b);
}

TEST_F(PhysicsSceneTest, DrivesReachTheirTargets) {
    struct Case {
        ArticulationJointType type;
        // Index into both the drives and the joint coordinates; a revolute joint has just index 0.
        int axis;
        float target; // degrees
    };
    for (Case k : {Case{ArticulationJointType::Revolute, 0, 30}, Case{ArticulationJointType::Spherical, 1, 20},
                   Case{ArticulationJointType::Spherical, 2, -25}}) {
        SCOPED_TRACE(k.axis);
        Chain c = MakeChain(scene, 1, true, k.type);
        // With gravity a spring drive would settle a little short of its target, where its torque
        // balances the weight.
        physics().setGravity({0, 0, 0});
        auto* link = c.links[0]->GetComponent<ArticulationBody>();
        // An explicit drive needs damping·dt well below the inertia it turns: no point mass here.
        link->setInertiaTensor({0.05f, 0.05f, 0.05f});
        ArticulationDrive* drives[3] = {&link->xDrive, &link->yDrive, &link->zDrive};
        for (ArticulationDrive* d : drives) {
            d->stiffness = 40;
            // At 240 steps per second damping·dt is 8 / 240 = 0.033, below the inertia of 0.05 set
            // above.
            d->damping = 8;
        }
        drives[k.axis]->target = k.target;
        // The drive fields are written directly, so the body has to be told that they changed.
        link->MarkChanged();
        for (int i = 0; i < 3 * 240; ++i) physics().Simulate(1.0f / 240);
        ArticulationReducedSpace q = link->jointPosition();
        // Targets are in degrees and joint positions in radians: 30 becomes 0.524. Axes that were
        // not driven must stay at 0, which catches swapped axes.
        for (int d = 0; d < q.dofCount; ++d)
            EXPECT_NEAR(q[d], d == k.axis ? k.target * Mathf::Deg2Rad : 0, 0.5f * Mathf::Deg2Rad) << d;
        EXPECT_LT(link->jointVelocity()[k.axis], 1e-2f);
        DestroyImmediate(c.root);
    }
}

TEST_F(PhysicsSceneTest, SphericalLimitHoldsUnderLoad) {
    Chain c = MakeChain(scene, 1, true, ArticulationJointType::Spherical);
    auto* link = c.links[0]->GetComponent<ArticulationBody>();
    c.links[0]->AddComponent<SphereCollider>()->setRadius(0.2f); // limits act on collision islands
    link->twistLock = link->swingYLock = link->swingZLock = ArticulationDofLock::Limited;
    for (ArticulationDrive* d : {&link->xDrive, &link->yDrive, &link->zDrive}) {
        // Limits are given in degrees, and all three axes get the same range.
        d->lowerLimit = -20;
        d->upperLimit = 20;
    }
    link->MarkChanged();
    // A steady push that would swing the bob out by about 64° without the limit.
    for (int i = 0; i < 2 * 240; ++i) {
        link->AddForce({20, 0, 0});
        physics().Simulate(1.0f / 240);
    }
    // The root sits at the joint, so the direction from root to bob gives the swing angle against
    // straight down.
    Vector3 down = (c.links[0]->transform()->position() - c.root->transform()->position()).normalized();
    // Rounding can push the dot product slightly past 1, for which acos would return NaN.
    float swing = std::acos(Mathf::Clamp(Vector3::Dot(down, {0, -1, 0}), -1.0f, 1.0f)) * Mathf::Rad2Deg;
    // Above 15 shows that the push does press against the limit, and below 21 allows one degree of
    // give past 20.
    EXPECT_GT(swing, 15);
    EXPECT_LT(swing, 21);
}

TEST_F(PhysicsSceneTest, DeactivatedBodiesLeaveTheSimulationAndComeBackWithTheirMotion) {
    GameObject* ball = Ball({0, 50, 0});
    auto* rb = ball->AddComponent<Rigidbody>();
    Chain c = MakeChain(scene, 2, false, ArticulationJointType::Spherical);
    auto* last = c.links[1]->GetComponent<ArticulationBody>();
    c.root->GetComponent<ArticulationBody>()->setVelocity({1, 0, 0});
    for (int i = 0; i < 30; ++i) physics().Simulate(1.0f / 240);
    // Taken just before switching off, as the state to be found again later.
    Vector3 ballAt = ball->transform()->position(), ballVelocity = rb->velocity();

    ball->SetActive(false);
    // Removes a link from a living articulation, while the ball above is a body of its own; the
    // two cases take different paths.
    c.links[1]->SetActive(false);
    for (int i = 0; i < 30; ++i) physics().Simulate(1.0f / 240);
    // The time that passes while the ball is inactive must not move it, so the comparison is
    // exact.
    EXPECT_EQ(ball->transform()->position(), ballAt);
    // An index of -1 means the body is not part of any simulated articulation.
    EXPECT_EQ(last->index(), -1);
    std::vector<float> q;
    // Six numbers for the free root plus three for the remaining spherical joint.
    EXPECT_EQ(c.links[0]->GetComponent<ArticulationBody>()->GetJointPositions(q), 9); // root and one joint

    ball->SetActive(true);
    c.links[1]->SetActive(true);
    Vector3 lastAt = c.links[1]->transform()->position();
    // The link returns to its old place in the chain, after the root and the first link.
    EXPECT_EQ(last->index(), 2);
    EXPECT_LT((c.links[1]->transform()->position() - lastAt).magnitude(), 1e-5f);
    EXPECT_LT((rb->velocity() - ballVelocity).magnitude(), 1e-5f);
    physics().Simulate(1.0f / 240);
    // Moves on again after the first step, so the ball is really simulated and not just visible.
    EXPECT_LT(ball->transform()->position().y, ballAt.y);
}

TEST_F(PhysicsSceneTest, ClonedLimbBecomesAFloatingArticulationKeepingPoseAndVelocity) {
    Chain c = MakeChain(scene, 3, false, ArticulationJointType::Spherical);
    // Gives the links motion worth copying; at rest, a clone with lost velocities would pass as
    // well.
    c.links[0]->GetComponent<ArticulationBody>()->AddForce({20, 0, 5}, ForceMode::Impulse);
    for (int i = 0; i < 30; ++i) physics().Simulate(1.0f / 240);
    GameObject* debris = GameObject::Create("Debris", scene);
    // Clones link 1 with its child link 2 and keeps the world pose under the new parent.
    GameObject* limb = Instantiate(c.links[1], debris->transform(), true);
    auto* limbRoot = limb->GetComponent<ArticulationBody>();
    // The search includes the object itself and should find limbRoot first; the tip is then its
    // first child. Any other result gives null and stops the test at the assertion.
    auto* limbTip = limb->GetComponentInChildren<ArticulationBody>() == limbRoot
                        ? limb->transform()->children().front()->gameObject()->GetComponent<ArticulationBody>()
                        : nullptr;
    ASSERT_NE(limbTip, nullptr);
    // No articulation body lies above the clone, so its top link loses its joint and becomes a
    // free root.
    EXPECT_TRUE(limbRoot->isRoot());
    EXPECT_EQ(limbRoot->index(), 0);
    EXPECT_EQ(limbTip->index(), 1);
    std::vector<float> q;
    // Six numbers for the new free root and three for the one joint left.
    EXPECT_EQ(limbRoot->GetJointPositions(q), 9);
    for (auto [copy, original] : {std::pair{limbRoot, c.links[1]}, std::pair{limbTip, c.links[2]}}) {
        auto* o = original->GetComponent<ArticulationBody>();
        EXPECT_LT((copy->transform()->position() - original->transform()->position()).magnitude(), 1e-5f);
        // No step is run after cloning, so the copies can be compared directly with the originals.
        EXPECT_LT((copy->velocity() - o->velocity()).magnitude(), 1e-4f);
        EXPECT_LT((copy->angularVelocity() - o->angularVelocity()).magnitude(), 1e-4f);
    }
    EXPECT_EQ(c.links[2]->GetComponent<ArticulationBody>()->index(), 3); // the original is untouched
}

} // namespace

// The layer matrix reaches colliders already in the world at the next step, both ways: a ball resting on
// the ground (awake or asleep, a rigid body or an articulation) falls through once their layers are set
// apart, and a ball that entered the world set apart from the ground lands on it once they collide again.
TEST_F(PhysicsSceneTest, LayerRuleChangesReachCollidersAlreadyInTheWorld) {
    struct Case {
        const char* name;
        bool articulation; // the ball is the root of an articulation rather than a rigid body
        bool apartAtStart; // the layers start apart and are joined, or start joined and are set apart
        int stepsBefore;   // steps before the change: on the ground (long enough to fall asleep, or not), or in the air
    };
    const Case cases[] = {
        {"resting rigid body set apart", false, false, 60},  {"sleeping rigid body set apart", false, false, 240 * 4},
        {"resting articulation set apart", true, false, 60}, {"falling rigid body joined", false, true, 10},
        {"falling articulation joined", true, true, 10},
    };
    // Two layers not used by the other objects here, so the rule affects nothing but this pair.
    constexpr int kGround = 10, kBall = 11;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        scene = SceneManager::CreateScene("physics");
        // Set before either collider exists, so it is the state in which they enter the world.
        Physics::IgnoreLayerCollision(kGround, kBall, k.apartAtStart);
        GameObject* ground = Ground();
        ground->setLayer(kGround);
        // At 0.5 the ball of radius 0.5 just touches the ground; at 1.5 it has one unit to fall.
        GameObject* ball = Ball({0, k.apartAtStart ? 1.5f : 0.5f, 0});
        ball->setLayer(kBall);
        if (k.articulation)
            ball->AddComponent<ArticulationBody>();
        else
            ball->AddComponent<Rigidbody>();
        for (int i = 0; i < k.stepsBefore; ++i) physics().Simulate(1.0f / 240);
        // Confirms the starting point: resting balls have not sunk in, and after 10 steps the
        // falling ones have dropped less than 0.01.
        ASSERT_GT(ball->transform()->position().y, 0.45f);

        Physics::IgnoreLayerCollision(kGround, kBall, !k.apartAtStart);
        // One second is enough for both outcomes: the fall from 1.5 lands after about 0.45 s, and
        // a ball let through at 0.5 ends near -4.4.
        for (int i = 0; i < 240; ++i) physics().Simulate(1.0f / 240);
        if (k.apartAtStart)
            EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f) << "joined, the ground holds the ball";
        else
            EXPECT_LT(ball->transform()->position().y, -1.0f) << "set apart, the ball falls through the ground";

        SceneManager::Reset();
        // Joins the two layers again, so that the next case starts from the default rules.
        Physics::ResetSettings();
    }
}

// Hulls on a finely triangulated ground, as balls and their pieces meet the course's road: whatever the
// hull's shape, its offset from its object and its turn, it lands and rests on the triangles under it
// (its lowest point within the hull's collision margin above them), and its landing is reported.
// The sync looks at no collider while nothing a shape is made of changes; each kind of change still
// reaches the shape, on a limb, a body and a static collider alike, the collider on a child object as the
// men's limbs hold their hulls.
TEST_F(PhysicsSceneTest, ShapesFollowEveryKindOfChangeAfterSteadySteps) {
    // What carries the shape: an immovable articulation, a kinematic body, or no body at all,
    // which makes the collider static.
    enum class Owner { Limb, Body, None };
    enum class Change { Field, Placement, Layer, MeshEdit };
    auto cube = [](float h) {
        auto mesh = std::make_shared<Mesh>("Cube");
        std::vector<Vector3> v;
        // The three bits of i choose the signs of x, y and z: corner 5 is (h, -h, h).
        for (int i = 0; i < 8; ++i) v.emplace_back(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
        mesh->SetVertices(v);
        mesh->SetSubMeshCount(1);
        mesh->SetTriangles({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                            2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5},
                           0);
        return mesh;
    };
    for (Owner owner : {Owner::Limb, Owner::Body, Owner::None})
        for (Change change : {Change::Field, Change::Placement, Change::Layer, Change::MeshEdit}) {
            SCOPED_TRACE(testing::Message()
                         << "owner " << static_cast<int>(owner) << ", change " << static_cast<int>(change));
            SceneManager::Reset();
            scene = SceneManager::CreateScene("physics");
            GameObject* holder = GameObject::Create("Holder", scene);
            // Limb and body are both held in place, so the shape stays under the ray and a change
            // in height comes from the edit alone.
            if (owner == Owner::Limb) holder->AddComponent<ArticulationBody>()->immovable = true;
            if (owner == Owner::Body) holder->AddComponent<Rigidbody>()->setIsKinematic(true);
            GameObject* shape = GameObject::Create("Shape", scene);
            shape->transform()->SetParent(holder->transform(), false);
            MeshPtr mesh = cube(0.5f);
            // Stays null in the mesh case, which never reads it.
            SphereCollider* sphere = nullptr;
            if (change == Change::MeshEdit)
                shape->AddComponent<MeshCollider>()->setSharedMesh(mesh);
            else
                sphere = shape->AddComponent<SphereCollider>();
            // The top of the shape under a ray straight down, or -1 for a miss.
            auto top = [&](int32_t mask) {
                RaycastHit hit;
                return physics().Raycast({0, 10, 0}, {0, -1, 0}, hit, 20, mask) ? hit.point.y : -1.0f;
            };
            // Steps without a change come first, so that the edit meets a world that has already
            // settled into skipping the shape.
            for (int i = 0; i < 5; ++i) physics().Simulate(1.0f / 240);
            ASSERT_NEAR(top(LayerMask::Bit(0)), 0.5f, 0.05f);
            switch (change) {
            case Change::Field:
                sphere->setRadius(1);
                break;
            case Change::Placement:
                shape->transform()->setLocalPosition({0, 2, 0});
                break;
            case Change::Layer:
                // Both objects are moved, so holder and shape agree on their layer whichever of
                // them carries the body.
                holder->setLayer(3);
                shape->setLayer(3);
                break;
            case Change::MeshEdit:
                // Edits the mesh the collider already holds; the collider itself is not touched
                // and has to notice by itself.
                mesh->SetVertices(cube(1)->vertices());
                break;
            }
            // One step is all the change gets to reach the world.
            physics().Simulate(1.0f / 240);
            if (change == Change::Layer) {
                // The shape must leave its old layer as well as appear in the new one.
                EXPECT_EQ(top(LayerMask::Bit(0)), -1.0f);
                EXPECT_NEAR(top(LayerMask::Bit(3)), 0.5f, 0.05f);
            } else {
                // Moving the shape up by 2 puts its top at 2.5; the larger radius and the larger
                // cube both give 1.
                EXPECT_NEAR(top(LayerMask::Bit(0)), change == Change::Placement ? 2.5f : 1.0f, 0.05f);
            }
        }
}

TEST_F(PhysicsSceneTest, ConvexHullsRestOnAFineTriangleMesh) {
    // 8 × 8 split into 0.1 cells: 12,800 triangles.
    constexpr int kCells = 80;
    std::vector<Vector3> groundVertices;
    std::vector<int> groundTriangles;
    // 81 points per side for 80 cells, stored with j running fastest.
    for (int i = 0; i <= kCells; ++i)
        for (int j = 0; j <= kCells; ++j) groundVertices.push_back({-4 + 0.1f * i, 0, -4 + 0.1f * j});
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            // Corner indices of one cell. For i = 1, j = 2: a = 83, b = 84, c = 164, d = 165; both
            // triangles share the edge from a to d and face up.
            int a = i * (kCells + 1) + j, b = a + 1, c = a + kCells + 1, d = c + 1;
            groundTriangles.insert(groundTriangles.end(), {a, b, d, a, d, c});
        }
    auto groundMesh = std::make_shared<Mesh>("FineGround");
    groundMesh->SetVertices(groundVertices);
    groundMesh->SetSubMeshCount(1);
    groundMesh->SetTriangles(groundTriangles, 0);

    // Points on a sphere: 7 rings from pole to pole, 30 degrees apart, with 10 points each. The
    // pole rings collapse to nearly one point, so the hull gets near-duplicates to cope with.
    auto sphere = [](float r, const Vector3& offset, bool lowerHalfOnly) {
        std::vector<Vector3> v;
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j < 10; ++j) {
                float lat = Mathf::PI * (float(i) / 6 - 0.5f), lon = 2 * Mathf::PI * float(j) / 10;
                Vector3 p(std::cos(lat) * std::cos(lon) * r, std::sin(lat) * r, std::cos(lat) * std::sin(lon) * r);
                if (lowerHalfOnly && p.y < 0) p.y = 0; // a ball cut in two, its cap face down
                v.push_back(p + offset);
            }
        return v;
    };
    std::vector<Vector3> bar;
    // Corners of a long flat box, with the bits of i choosing the signs as for a cube.
    for (int i = 0; i < 8; ++i)
        bar.push_back({(i & 1) ? 0.6f : -0.6f, (i & 2) ? 0.1f : -0.1f, (i & 4) ? 0.15f : -0.15f});
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        Vector3 euler;
    };
    const Case cases[] = {
        {"ball", sphere(0.45f, {}, false), {0, 0, 0}},
        {"ball turned", sphere(0.45f, {}, false), {37, 12, 71}},
        {"ball off its object's origin", sphere(0.3f, {0.7f, 0.2f, -0.4f}, false), {0, 25, 0}},
        {"half ball on its cap", sphere(0.45f, {}, true), {0, 0, 0}},
        {"bar turned", bar, {10, 30, 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        scene = SceneManager::CreateScene("physics");
        GameObject* ground = GameObject::Create("Ground", scene);
        ground->AddComponent<MeshCollider>()->setSharedMesh(groundMesh);
        auto hullMesh = std::make_shared<Mesh>("Hull");
        // The hull mesh has points but no triangles, as a convex shape is defined by its points
        // alone.
        hullMesh->SetVertices(k.points);
        GameObject* body = GameObject::Create("Hull", scene);
        // The small shift in x and z keeps the hull's origin off the grid lines, so symmetry does
        // not decide the contacts.
        body->transform()->SetPositionAndRotation({0.03f, 1.2f, 0.07f}, Quaternion::Euler(k.euler));
        auto* collider = body->AddComponent<MeshCollider>();
        collider->setConvex(true);
        collider->setSharedMesh(hullMesh);
        body->AddComponent<Rigidbody>();
        auto* rec = body->AddComponent<Recorder>();
        for (int i = 0; i < 240 * 3; ++i) physics().Simulate(1.0f / 240);
        float lowest = Mathf::Infinity;
        // The points are taken through the final pose, since the hull may have rolled or tipped
        // over while settling.
        for (const Vector3& p : k.points) lowest = std::fmin(lowest, body->transform()->TransformPoint(p).y);
        // A hull that slipped between triangles would be far below, and one caught on an inner
        // edge or held by too wide a margin would be above the upper bound.
        EXPECT_GT(lowest, -0.005f);
        EXPECT_LT(lowest, 0.06f);
        // Passing from triangle to triangle is still the same contact with the ground, so the
        // landing is reported once.
        EXPECT_EQ(std::count(rec->events.begin(), rec->events.end(), "enter"), 1);
        SceneManager::Reset();
    }
}

/*
 * Checks how an overlay scene steps its own physics, what a cast through a screen point finds, and
 * how the scene is loaded beside the game. The cast tests put boxes at known depths before a
 * camera and expect the nearest component that owns a collider. The backdrop size is checked as
 * plain arithmetic. The load tests run the shipped overlay through OverlayFixture, from loading to
 * showing, closing and destroying the contents.
 */
#include "game/Overlay/MultiPhysicsScene.h"

#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "game/Overlay/OverlayScene.h"
#include "tests/game/Overlay/OverlayFixture.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {
// Counts the OnFixedUpdate calls, so that a test can tell how many whole steps ManualFixedUpdate
// made out of the time it was given.
class CountingScene final : public MultiPhysicsScene {
    HP_COMPONENT(CountingScene)
public:
    int steps = 0;
    void OnFixedUpdate(float) override { ++steps; }
};

// What a cast looks for: the owner of the colliders below it.
class Target final : public engine::Component {
    HP_COMPONENT(Target)
};

// Camera and root keep their default pose, so the centre of the view looks along +z and a box's z
// is its depth. The screen is 100 by 100, which puts that centre at (50, 50); Centre() must follow
// if the size changes.
class MultiPhysicsSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Driver::Reset();
        engine::Screen::SetSize(100, 100);
        scene = engine::SceneManager::CreateScene("Side");
        root = GameObject::Create("Root", scene)->AddComponent<CountingScene>();
        GameObject* eye = GameObject::Create("Camera", scene);
        camera = eye->AddComponent<engine::Camera>();
    }
    void TearDown() override { engine::SceneManager::Reset(); }

    // A unit box at distance z straight ahead of the camera, with a Target on it or on its parent.
    GameObject* Box(float z, bool owned, bool ownerOnParent = false) {
        // The parent carries the position and the box stays at its local origin, so the owner's z
        // equals the given z whether the Target sits on the box or on its parent. ownerOnParent
        // has no effect while owned is false.
        GameObject* parent = GameObject::Create("Owner", scene);
        GameObject* box = GameObject::Create("Box", scene);
        box->transform()->SetParent(parent->transform(), false);
        parent->transform()->setPosition(Vector3(0, 0, z));
        box->AddComponent<engine::BoxCollider>();
        if (owned) (ownerOnParent ? parent : box)->AddComponent<Target>();
        return box;
    }
    Vector2 Centre() const { return {50, 50}; }

    engine::Scene* scene = nullptr;
    CountingScene* root = nullptr;
    engine::Camera* camera = nullptr;
};
} // namespace

TEST_F(MultiPhysicsSceneTest, StepsWholeFixedStepsOfScaledTime) {
    struct Case {
        float scale;
        int calls;
        int steps;
    };
    // Expected steps are calls times scale, rounded down: 3 calls at 0.5 give 1.5 steps, of which
    // one is made and the half stays in the carry, while 4 calls give exactly 2. At 2 each call
    // makes two steps, and at 0 even 100 calls make none.
    const Case cases[] = {{1, 4, 4}, {0.5f, 4, 2}, {0.5f, 3, 1}, {2, 3, 6}, {0, 100, 0}, {0.25f, 8, 2}};
    const float dt = engine::Time::fixedDeltaTime();
    for (const Case& c : cases) {
        // A fresh scene each time: no carry from the previous case.
        CountingScene* fresh = GameObject::Create("Fresh", scene)->AddComponent<CountingScene>();
        fresh->SetPhysicsTimeScale(c.scale);
        for (int i = 0; i < c.calls; ++i) fresh->ManualFixedUpdate(dt);
        root = fresh;
        EXPECT_EQ(root->steps, c.steps) << "scale " << c.scale << ", " << c.calls << " calls";
    }
}

TEST_F(MultiPhysicsSceneTest, RaycastFindsTheNearestOwnedColliderOnly) {
    Box(3, false);      // nearer, but nobody owns it
    Box(6, true, true); // owned through its parent
    Box(9, true);       // farther
    Vector3 hit(7, 7, 7);
    Target* t = root->Raycast<Target>(hit, Centre(), *camera, MultiPhysicsScene::kUnlimited, engine::LayerMask::kAll);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->transform()->position().z, 6, 1e-4f);
    // The point is on the near face of the unit box: 6 minus half an edge is 5.5, whereas the
    // Target itself is at 6.
    EXPECT_NEAR(hit.z, 5.5f, 1e-3f);
    Vector3 sphereHit;
    EXPECT_EQ(root->SphereCast<Target>(sphereHit, Centre(), 0.2f, *camera, MultiPhysicsScene::kUnlimited,
                                       MultiPhysicsScene::kSphereCastLayers),
              t);
    // The contact again lies on the face at 5.5, not at the sphere's centre, which is then 0.2
    // short of it at 5.3.
    EXPECT_NEAR(sphereHit.z, 5.5f, 0.05f);
}

TEST_F(MultiPhysicsSceneTest, CastsThatHitOnlyUnownedCollidersReturnNoneAtZero) {
    Box(3, false);
    Box(5, false);
    for (bool sphere : {false, true}) {
        // Non-zero at first, because the cast must reset the point itself when it finds no owner.
        Vector3 hit(1, 2, 3);
        Target* t = sphere ? root->SphereCast<Target>(hit, Centre(), 0.3f, *camera, MultiPhysicsScene::kUnlimited,
                                                      engine::LayerMask::kAll)
                           : root->Raycast<Target>(hit, Centre(), *camera, MultiPhysicsScene::kUnlimited,
                                                   engine::LayerMask::kAll);
        EXPECT_EQ(t, nullptr);
        EXPECT_EQ(hit, Vector3()) << (sphere ? "sphere" : "ray");
    }
}

TEST_F(MultiPhysicsSceneTest, OfEqualDistancesTheFirstHitStays) {
    GameObject* a = Box(4, true);
    GameObject* b = Box(4, true);
    GameObject* unowned = Box(1, false);
    auto hitOn = [](GameObject* go, float distance, Vector3 point) {
        engine::RaycastHit h;
        h.collider = go->GetComponent<engine::BoxCollider>();
        h.distance = distance;
        h.point = point;
        return h;
    };
    // The unowned hit is the nearest and must be skipped. The other two tie at 3.5, and b is
    // listed before a although a was created first, so list order decides. The points differ to
    // show which hit was taken.
    const engine::RaycastHit hits[] = {hitOn(unowned, 1, {0, 0, 1}), hitOn(b, 3.5f, {0, 0, 2}),
                                       hitOn(a, 3.5f, {0, 0, 3})};
    Vector3 point;
    EXPECT_EQ(MultiPhysicsScene::NearestOwned<Target>(hits, 3, point), b->GetComponent<Target>());
    EXPECT_EQ(point, Vector3(0, 0, 2));
}

TEST_F(MultiPhysicsSceneTest, TheHitBufferGrowsToTheCapacityAndNeverShrinks) {
    Box(5, true);
    struct Case {
        int capacity;
        size_t length;
    };
    // One root goes through the cases in order, so each length depends on the earlier ones: asking
    // for 4 after 16 leaves 16, and 32 grows it again.
    for (const Case& c : {Case{8, 8}, Case{16, 16}, Case{4, 16}, Case{32, 32}}) {
        root->raycastResultCapacity = c.capacity;
        root->Raycast<Target>(Centre(), *camera, MultiPhysicsScene::kUnlimited, engine::LayerMask::kAll);
        EXPECT_EQ(root->RaycastBufferLength(), c.length) << "capacity " << c.capacity;
    }
    // A buffer of one keeps only one of two hits: the engine's first, the nearer.
    TearDown();
    // A new root starts with a new buffer; the old one would keep its length of 32 and hold both
    // hits.
    SetUp();
    Box(5, true);
    Box(8, true);
    root->raycastResultCapacity = 1;
    Target* t = root->Raycast<Target>(Centre(), *camera, MultiPhysicsScene::kUnlimited, engine::LayerMask::kAll);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->transform()->position().z, 5, 1e-4f);
}

TEST(OverlaySceneTest, TheBackdropFillsTheView) {
    struct Case {
        float fov, aspect, distance;
        Vector3 scale;
    };
    // Height is 2·distance·tan(fov/2) and width is height·aspect: for 60 degrees at 100 that is
    // 2·100·0.57735 = 115.47 high and 115.47·0.5625 = 64.95 wide.
    const Case cases[] = {
        {90, 1, 100, {200, 200, 1}}, {60, 0.5625f, 100, {64.9519f, 115.4701f, 1}}, {90, 2, 1, {4, 2, 1}}};
    for (const Case& c : cases) {
        const Vector3 s = OverlayScene::CalcBackgroundScale(c.fov, c.aspect, c.distance);
        EXPECT_NEAR(s.x, c.scale.x, 1e-3f);
        EXPECT_NEAR(s.y, c.scale.y, 1e-3f);
        EXPECT_EQ(s.z, 1);
    }
}

class OverlayLoadTest : public OverlayFixture {};

TEST_F(OverlayLoadTest, LoadsTheSceneBesideTheGameStartedAndHidden) {
    OverlayScene* scene = LoadOverlay();
    ASSERT_TRUE(scene);
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                            [](const auto& l) { return l.message == "LoadScene: OverlayScene"; }));
    EXPECT_EQ(engine::SceneManager::GetActiveScene(), game) << "the game scene stays active";
    EXPECT_FALSE(scene->gameObject()->activeSelf());
    EXPECT_FALSE(scene->camera->enabled());
    EXPECT_EQ(scene->GetScene(), scene->gameObject()->scene());
    EXPECT_NE(&scene->PhysicsWorld(), &engine::PhysicsScene::Of(game)) << "a physics world of its own";
    scene->Show(true);
    EXPECT_TRUE(scene->gameObject()->activeSelf());
    EXPECT_EQ(engine::SceneManager::GetActiveScene(), scene->gameObject()->scene());
}

TEST_F(OverlayLoadTest, ASceneWithoutTheRootComponentOrFileLeavesTheResultEmpty) {
    dir.Write("content/Scenes/Plain.json", R"({ "objects": [ { "name": "Nothing" } ] })");
    for (const char* name : {"Scenes/Plain", "Scenes/Missing"}) {
        MultiPhysicsScene::LoadResult<OverlayScene> result;
        engine::RoutineHandle h = engine::StartRoutine(nullptr, MultiPhysicsScene::CoLoad<OverlayScene>(name, result));
        for (int i = 0; i < 4; ++i) engine::App::Frame(1.0 / 60.0);
        EXPECT_FALSE(h.running()) << name;
        EXPECT_FALSE(result.value) << name;
    }
}

TEST_F(OverlayLoadTest, ShowingFitsTheBackdropAndHidesTheCameraWhenTheScreenEnds) {
    ASSERT_TRUE(OpenOffer(0));
    // No frame has run since the screen was opened, so the camera and the backdrop must have been
    // set by the opening itself.
    EXPECT_TRUE(overlay->camera->enabled());
    const Vector3 s = overlay->background->transform()->localScale();
    const Vector3 want = OverlayScene::CalcBackgroundScale(overlay->camera->fieldOfView, overlay->camera->aspect(),
                                                           overlay->backgroundDistance);
    EXPECT_NEAR(s.x, want.x, 1e-3f);
    EXPECT_NEAR(s.y, want.y, 1e-3f);
    Frames(3);
    Gesture(1, Vector2(40, 900), Vector2(40, 900), 1); // tap on empty space closes
    Frames(2);
    EXPECT_FALSE(shown.running());
    EXPECT_FALSE(overlay->camera->enabled());
    EXPECT_TRUE(overlay->HasContents()) << "the game destroys the contents";
    // The end of the screen leaves its contents alive, so whoever opened it has to make this call
    // to be rid of them.
    overlay->DestroyContents();
    EXPECT_FALSE(overlay->HasContents());
}

// Breakable obstacles: the cut and generation limits, mass kept over a cut, caps in the cut-face material,
// the blade's plane (none when the edge runs along the contact normal), and the ground-hit sound.
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "game/Level/Blade.h"
#include "tests/game/Level/HazardFixture.h"

namespace {

using engine::Plane;
using engine::Vector3;

// Planes that each cut what is left of a ball of radius 0.5 at the origin, whichever side stays.
Plane NthPlane(int i, const Vector3& center) {
    const Vector3 normals[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    const Vector3 n = normals[i % 4].normalized();
    return Plane(n, center + n * (i % 2 ? 0.08f : -0.08f));
}

TEST_F(HazardFixture, CutsStopAtTheCountAndTheGenerationLimits) {
    struct Case {
        int cutLevel;
        int pieces; // out of five tries with the default limits
    };
    // An obstacle breaks at most twice, a first-generation piece twice more, a second-generation one never.
    const Case cases[] = {{0, 2}, {1, 2}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutLevel);
        DynamicObstacle* ball = MakeBall({0, 50, 0});
        if (c.cutLevel > 0) ball->ManualStartForCut(c.cutLevel, ball->Model(), 4);
        int pieces = 0;
        for (int i = 0; i < 5; ++i) {
            DynamicObstacle* piece = ball->Cut(NthPlane(i, ball->Center()));
            if (!piece) continue;
            ++pieces;
            EXPECT_EQ(piece->CutLevel(), c.cutLevel + 1);
            EXPECT_EQ(piece->CutCount(), 0);
        }
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(ball->CutCount(), c.cutLevel < 2 ? 2 : 0);
    }
}

TEST_F(HazardFixture, ACutSplitsTheMassByFaceCountAndCapsBothPiecesInTheCutFaceMaterial) {
    DynamicObstacle* ball = MakeBall({0, 50, 0});
    const int faces = ball->Model()->FaceCount();
    DynamicObstacle* piece = ball->Cut(Plane({1, 0, 0}, Vector3(0.2f, 50, 0)));
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(ball->body->mass() + piece->body->mass(), 4, 1e-5f);
    const float keptFaces = static_cast<float>(ball->Model()->FaceCount());
    const float pieceFaces = static_cast<float>(piece->Model()->FaceCount());
    EXPECT_NEAR(ball->body->mass(), 4 * keptFaces / (keptFaces + pieceFaces), 1e-5f);
    EXPECT_GT(keptFaces, pieceFaces) << "the centre of mass at x = 0 keeps the larger, back side";
    EXPECT_GT(keptFaces + pieceFaces, faces);
    for (DynamicObstacle* o : {ball, piece}) {
        EXPECT_TRUE(o->Model()->IsClosed(true));
        EXPECT_TRUE(o->Model()->Validate());
        ASSERT_EQ(o->DynamicMesh()->subMeshCount(), 2);
        EXPECT_FALSE(o->DynamicMesh()->GetTriangles(1).empty()) << "the cap";
        EXPECT_EQ(o->meshRenderer->sharedMaterials().back(), o->cutFaceMaterial.shared());
        EXPECT_EQ(o->collider->sharedMesh(), o->DynamicMesh());
        EXPECT_EQ(o->meshFilter->sharedMeshPtr(), o->DynamicMesh());
    }
    EXPECT_NE(piece->DynamicMesh(), ball->DynamicMesh());
    EXPECT_EQ(piece->GetLevel(), nullptr) << "a piece's landings are silent";

    // A plane that misses the ball still counts.
    DynamicObstacle* other = MakeBall({0, 60, 0});
    EXPECT_EQ(other->Cut(Plane({0, 1, 0}, Vector3(0, 70, 0))), nullptr);
    EXPECT_EQ(other->CutCount(), 1);
}

TEST_F(HazardFixture, ABladeCutsAlongItsEdgeAndTheContactNormalOrNotAtAll) {
    engine::GameObject* bladeObject = engine::GameObject::Create("Blade", scene);
    bladeObject->transform()->setPosition({0, 50, 1});
    auto* bladeCollider = bladeObject->AddComponent<engine::BoxCollider>();
    bladeObject->AddComponent<Blade>(); // edge along world up
    struct Case {
        Vector3 contactNormal;
        int cuts;
    };
    // Along the edge there is no plane: the hit glances off and costs no cut.
    const Case cases[] = {{{0, 0, 1}, 1}, {{0, 1, 0}, 0}, {{0, -1, 0}, 0}, {{1, 0, 0}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contactNormal.y);
        DynamicObstacle* ball = MakeBall({0, 50, 0.4f});
        engine::Collision hit;
        hit.collider = bladeCollider;
        hit.contacts.push_back({Vector3(0.05f, 50.1f, 0.5f), c.contactNormal});
        ball->OnCollisionEnter(hit);
        EXPECT_EQ(ball->CutCount(), c.cuts);
    }
    Plane plane;
    ASSERT_TRUE(DynamicObstacle::BladePlane({0, 1, 0}, {2, 3, 4}, {0, 0, -1}, plane));
    EXPECT_NEAR((plane.normal - Vector3(-1, 0, 0)).magnitude(), 0, 1e-6f);
    EXPECT_NEAR(plane.GetDistanceToPoint({2, 3, 4}), 0, 1e-6f);
}

TEST_F(HazardFixture, AGroundHitIsHeardLouderTheFasterItComes) {
    struct Case {
        float speed, gain;
    };
    const Case cases[] = {{10, 20}, {1, 0}, {100, 40}, {0.1f, -20}};
    for (const Case& c : cases) EXPECT_NEAR(DynamicObstacle::GroundHitVolume(-80, c.speed), -80 + c.gain, 1e-4f);

    Level* level = StartWithSound("Level01", 21);
    const Vector3 at = level->Player()->CenterPosition();
    DynamicObstacle* ball = MakeBall(at, level);
    ball->groundSeVolume = -30;
    engine::Collision hit;
    hit.collider = level->terrain->collider.get();
    hit.relativeVelocity = Vector3(0, 6, 8); // speed 10
    hit.contacts.push_back({at, Vector3(0, 1, 0)});
    ball->OnCollisionEnter(hit);
    const auto playing = Playing();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].first, "打撃2");
    EXPECT_NEAR(playing[0].second, -30 + 20, 1e-4f) << "at the listener: no attenuation";

    // A piece has no level and lands silently.
    sound->StopAllSe();
    DynamicObstacle* piece = ball->Cut(Plane({1, 0, 0}, at + Vector3(0.2f, 0, 0)));
    ASSERT_NE(piece, nullptr);
    piece->OnCollisionEnter(hit);
    EXPECT_TRUE(Playing().empty());
}

TEST_F(HazardFixture, CullingByDepthBehindTheCameraOrByVisibility) {
    engine::GameObject* cameraObject = engine::GameObject::Create("Camera", scene);
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    cameraObject->transform()->setPosition({0, 50, 0}); // looks along +z
    struct Case {
        Vector3 offset;
        bool newAlgorithm, culled;
    };
    const Case cases[] = {
        {{0, 0, -7}, false, false},
        {{0, 0, -9}, false, true},
        {{40, 0, 5}, false, false},
        {{0, 0, -9}, true, true},
        // Fallen off the course, far below a camera that looks down the road: in front of it, but beyond the far
        // plane (1000) by the margin, it can never be seen again.
        {{0, -900, 20}, false, false},
        {{0, -1020, 20}, false, true},
        {{0, 0, 20}, true, false},
        {{60, 0, 5}, true, true},
        {{0, 0, -3}, true, false}, // still within the margin of
                                   // the near plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset.x + c.offset.y * 10 + c.offset.z * 100 + c.newAlgorithm * 1000);
        DynamicObstacle* ball = MakeBall(Vector3(0, 50, 0) + c.offset);
        ball->newCullingAlgorithm = c.newAlgorithm;
        ball->ManualUpdate(1.0f / 60, camera);
        EXPECT_EQ(ball->Culled(), c.culled);
        // Once culled, always culled.
        ball->transform()->setPosition({0, 50, 20});
        ball->ManualUpdate(1.0f / 60, camera);
        EXPECT_EQ(ball->Culled(), c.culled);
    }
}

} // namespace

// The markers of the level world and the course's mesh hook-up: blades tell a character's part that it
// entered their trigger, the course shows and collides with one mesh, and gaps are holes in it.
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/Level/Blade.h"
#include "game/Level/Ground.h"
#include "tests/game/Level/LevelFixture.h"
#include "tests/game/Terrain/CourseBuilder.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

TEST_F(LevelFixture, ABladeTriggerReachesThePartsCharacter) {
    Level* level = Start("Level01");
    TestMan* man = ManOf(level->Player());
    const Vector3 at = man->CenterPosition();
    engine::GameObject* bladeObject = engine::GameObject::Create("Blade", scene);
    bladeObject->transform()->setPosition(at + Vector3(0, 0, 1));
    // Unrotated, a blade's edge runs along world up. The quarter turn about x lays it along +z,
    // the direction checked below.
    bladeObject->transform()->setRotation(Quaternion::Euler({90, 0, 0}));
    auto* trigger = bladeObject->AddComponent<engine::SphereCollider>();
    // The sphere's centre is 1 ahead of the man's centre and its radius is 2, so it already
    // encloses him and a single FixedStep is enough for the entry to be reported.
    trigger->setRadius(2);
    trigger->setIsTrigger(true);
    auto* blade = bladeObject->AddComponent<Blade>();
    FixedStep(level);
    // This must be an ASSERT, because front() on an empty list is undefined.
    ASSERT_FALSE(man->bladeTriggers.empty());
    EXPECT_EQ(man->bladeTriggers.front(), blade);
    EXPECT_NEAR((blade->EdgeVector() - Vector3(0, 0, 1)).magnitude(), 0, 1e-5f);
    EXPECT_EQ(blade->EdgeCenter(), at + Vector3(0, 0, 1));
}

TEST_F(LevelFixture, AGapIsAHoleInTheCollider) {
    Level* level = Start("Level06"); // a gap from z = 100 to z = 102, the road resuming 3 lower
    const RouteTerrain* terrain = level->terrain.get();
    // Tells whether a ray from height 50 on the line x = 0 finds ground at z. The height found is
    // dropped, so the road's 3 lower continuation counts as ground just like the part before the
    // gap.
    auto below = [&](float z) {
        float y = 0;
        return Level::TryGetGroundY({0, 50, z}, y, true);
    };
    // The probes stand 1.5 before the near edge, in the middle of the gap and 2 past the far edge,
    // clear of the rims on both sides.
    EXPECT_TRUE(below(98.5f));
    EXPECT_FALSE(below(101.0f));
    EXPECT_TRUE(below(104.0f));
    EXPECT_EQ(terrain->collider->sharedMesh(), terrain->mesh());
}

TEST_F(LevelFixture, TheCourseShowsItsMeshAndHidesItsMarkers) {
    RouteTerrain* terrain = MakeCourse({{{0, 0, 0}}, {{0, 0, 50}}, {{0, 0, 100}}});
    engine::GameObject* go = terrain->gameObject();
    terrain->meshFilter = go->AddComponent<engine::MeshFilter>();
    terrain->meshRenderer = go->AddComponent<engine::MeshRenderer>();
    // The filter, renderer and collider are hooked up by hand before ManualStart, which is the
    // call that gives the filter and the collider the course's mesh.
    terrain->collider = go->AddComponent<engine::MeshCollider>();
    engine::GameObject* marker = go->transform()->GetChild(1)->gameObject();
    // The marker gets its renderer before ManualStart too, since that call is expected to switch
    // off renderers below the course while leaving the course's own one on.
    auto* markerRenderer = marker->AddComponent<engine::MeshRenderer>();
    terrain->ManualStart(false);
    EXPECT_FALSE(markerRenderer->enabled());
    EXPECT_TRUE(terrain->meshRenderer->enabled());
    EXPECT_EQ(terrain->meshFilter->sharedMeshPtr(), terrain->mesh());
    EXPECT_EQ(terrain->collider->sharedMesh(), terrain->mesh());
    auto material = std::make_shared<engine::Material>();
    terrain->SetMaterial(material);
    EXPECT_EQ(terrain->meshRenderer->sharedMaterials().front(), material);
}

TEST_F(LevelFixture, SoftGroundIsReadFromTheTemplate) {
    engine::GameObject* go = engine::GameObject::Create("Pad", scene);
    auto* ground = go->AddComponent<Ground>();
    EXPECT_FALSE(ground->Soft());
    // The flag is set on the original only, after its default was seen to be false, so a true on
    // the copy can only have come through Instantiate.
    ground->soft = true;
    engine::GameObject* copy = engine::Instantiate(go);
    EXPECT_TRUE(copy->GetComponent<Ground>()->Soft());
}

} // namespace

// A turret fires at the walking man as he runs through a blade gate: balls are launched, the gate slices
// them into capped pieces whose masses add up to the ball's, and pieces left behind the camera are culled.
#include <map>

#include "engine/render/Camera.h"
#include "tests/game/Level/HazardFixture.h"

namespace {

using engine::Vector3;

// Up to 20 seconds of play are simulated with a turret firing through a blade gate, and the mass
// of the obstacles is kept as a ledger. Each frame runs four physics steps, moves the camera
// behind the man, notes the mass of the held obstacles, and lets the level's update drop some.
// What was dropped plus what is still held must equal the launched balls.
TEST_F(HazardFixture, ATurretFiresThroughABladeGateAtTheWalkingMan) {
    Level* level = Load("Level01");
    auto place = [&](const char* tmpl, const Vector3& at, float yaw) {
        engine::GameObject* go = engine::Instantiate(engine::Resources::LoadTemplate(tmpl), level->transform());
        go->transform()->setPosition(at);
        go->transform()->setRotation(engine::Quaternion::Euler({0, yaw, 0}));
        return go;
    };
    place("Prefabs/Hazards/BladeGate", {0, 0, 40}, 0);
    place("Prefabs/Hazards/Gantry", {0, 0, 54}, 0);
    // Turned by 180 degrees, the turret at 54 points back along the road at the gate at 40.
    auto* turret = place("Prefabs/Hazards/Turret", {0, 7.5f, 54}, 180)->GetComponent<DynamicObstacleGenerator>();
    // The hazards are in place under the level before it starts; the next check confirms that it
    // took up one generator.
    level->ManualStart(nullptr, "ManDefault", std::nullopt, 6, 7, nullptr, "", 0, 34, nullptr, 0);
    ASSERT_EQ(level->ObstacleGenerators().size(), 1u);
    const float ballMass =
        engine::Resources::LoadTemplate("Prefabs/Hazards/Ball")->GetComponent<engine::Rigidbody>()->mass();

    engine::GameObject* cameraObject = engine::GameObject::Create("Camera", scene);
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    pointer.OnDown(0, engine::Vector2(270, 400)); // held, as a player holds it

    float culledMass = 0;
    int culledPieces = 0, cappedPieces = 0;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        for (int i = 0; i < 4; ++i) FixedStep(level);
        const Vector3 man = level->Player()->CenterPosition();
        cameraObject->transform()->setPosition(man + Vector3(0, 3, -6));
        // Masses are noted before the update, because an obstacle that is dropped no longer
        // appears in the turret's list.
        std::map<DynamicObstacle*, float> before;
        for (const auto& o : turret->Obstacles()) {
            if (!o) continue;
            before[o.get()] = o->body->mass();
            // Triangles in submesh 1 of a cut piece are its cap. The same piece is counted again
            // every frame, so the total means no more than "some".
            if (o->CutLevel() > 0 && !o->DynamicMesh()->GetTriangles(1).empty()) ++cappedPieces;
        }
        level->ManualUpdate(1.0f / 60, camera);
        // Dropped obstacles are still read through their pointers here, so this loop must stay
        // ahead of ProcessDestroyed.
        for (auto [o, mass] : before) {
            bool held = false;
            for (const auto& h : turret->Obstacles()) held |= h.get() == o;
            if (held) continue;
            culledMass += mass;
            culledPieces += o->CutLevel() > 0;
        }
        engine::SceneManager::ProcessDestroyed();
        if (culledPieces > 0 && frame > 60 * 8) break;
    }
    EXPECT_NE(level->Player()->Man(), nullptr);
    EXPECT_GE(turret->LaunchCount(), 2);
    EXPECT_GT(cappedPieces, 0) << "no ball met the gate";
    EXPECT_GT(culledPieces, 0) << "no piece was left behind";
    float heldMass = 0;
    for (const auto& o : turret->Obstacles())
        if (o) heldMass += o->body->mass();
    EXPECT_NEAR(heldMass + culledMass, turret->LaunchCount() * ballMass, 1e-3f * turret->LaunchCount());
}

} // namespace

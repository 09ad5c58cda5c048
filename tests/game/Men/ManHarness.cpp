/*
 * Builds a small physics world, spawns one character into it from a template and drives him with
 * scripted input, while the level records the sounds he asks for. The constructor prepares scene,
 * ground, camera and holder; a spawn call must come next, because stepping works on the driven
 * man. Run turns seconds into physics steps, each step updates the man and then simulates, and
 * every kStepsPerFrame steps a frame update follows.
 */
#include "tests/game/Men/ManHarness.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "game/Level/Ground.h"
#include "game/Men/ManDefault.h"

using engine::Vector3;

RecordingLevel::RecordingLevel() : processor(std::make_unique<Pelmo::AsyncModelProcessor>(1)) {}

// The processor is disposed explicitly before the members are destroyed; the check allows for a
// test that has already given it up.
RecordingLevel::~RecordingLevel() {
    if (processor) processor->Dispose();
}

// Entries stay in call order; the man, the position and both flags are dropped.
void RecordingLevel::PlaySe(Man*, const std::string& name, float baseVolume, float pitch, const Vector3&, bool,
                            LevelVibration vibration, bool) {
    sounds.push_back({name, baseVolume, pitch, vibration});
}

namespace {

// A strip 60 wide and 400 long whose cross-section rises by `camberDeg` towards +x.
engine::MeshPtr CamberedStrip(float camberDeg) {
    auto mesh = std::make_shared<engine::Mesh>("TestGround");
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    const int across = 30, along = 80;
    // Height is zero at x = 0, so the middle line matches the flat ground. At 5° the slope is
    // about 0.087, which puts the edge at x = 30 about 2.6 up.
    const float slope = std::tan(camberDeg * engine::Mathf::Deg2Rad);
    for (int j = 0; j <= along; ++j)
        for (int i = 0; i <= across; ++i) {
            float x = -30 + 60.0f * static_cast<float>(i) / across, z = -50 + 400.0f * static_cast<float>(j) / along;
            vertices.push_back({x, x * slope, z});
        }
    for (int j = 0; j < along; ++j)
        for (int i = 0; i < across; ++i) {
            // The corners of one cell: a and b along x, c and d one row further in z; the first
            // cell is 0, 1, 31, 32. Both triangles are wound so that the cross product of their
            // edges points up, and swapping two indices would turn a face downwards.
            int a = j * (across + 1) + i, b = a + 1, c = a + across + 1, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    mesh->SetVertices(vertices);
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(indices, 0);
    return mesh;
}

} // namespace

ManHarness::ManHarness(float camberDeg) {
    engine::Time::setFixedDeltaTime(kPhysicsDt);
    scene = engine::SceneManager::CreateScene("ManHarness");
    engine::SceneManager::SetActiveScene(scene);
    engine::GameObject* groundObject = engine::GameObject::Create("Ground", scene);
    ground = groundObject->AddComponent<Ground>();
    engine::PhysicMaterial grip{1, 1, 0};
    if (camberDeg == 0) {
        // Half the box's height below zero puts its top at y = 0, and z runs from -50 to 350 like
        // the cambered strip.
        groundObject->transform()->setPosition({0, -0.5f, 150});
        auto* box = groundObject->AddComponent<engine::BoxCollider>();
        box->setSize({60, 1, 400});
        box->setMaterial(grip);
    } else {
        auto* meshCollider = groundObject->AddComponent<engine::MeshCollider>();
        meshCollider->setSharedMesh(CamberedStrip(camberDeg));
        meshCollider->setMaterial(grip);
    }
    camera = engine::GameObject::Create("Camera", scene)->transform();
    holder = engine::GameObject::Create("Player", scene);
}

// Reset is not limited to this harness's scene, so where two harnesses coexist, neither may be
// stepped once one is gone.
ManHarness::~ManHarness() { engine::SceneManager::Reset(); }

ManDefault& ManHarness::Spawn(const Vector3& position, const engine::Quaternion& rotation) {
    return dynamic_cast<ManDefault&>(SpawnBiped("ManDefault", position, rotation));
}

Man& ManHarness::SpawnMan(const std::string& name, const Vector3& position, const engine::Quaternion& rotation) {
    Man* prefab = Man::Load(name);
    if (!prefab) throw std::runtime_error("no character template Men/" + name);
    // The holder is placed first, so the copy is created under a parent already in its final pose.
    holder->transform()->setPosition(position);
    holder->transform()->setRotation(rotation);
    engine::GameObject* copy = engine::Instantiate(prefab->gameObject(), holder->transform());
    driven = copy->GetComponent<Man>();
    // Null for a character that is not a ManBiped; stepping uses driven, so such a man can still
    // be run.
    man = dynamic_cast<ManBiped*>(driven);
    // Set before ManualStart hands over the level, so the level already knows its man during the
    // start.
    level.mine = driven;
    driven->ManualStart(&level, nullptr, std::nullopt);
    return *driven;
}

ManBiped& ManHarness::SpawnBiped(const std::string& name, const Vector3& position, const engine::Quaternion& rotation) {
    SpawnMan(name, position, rotation);
    if (!man) throw std::runtime_error("Men/" + name + " is not a ten-limb character");
    return *man;
}

// The man acts before the simulation, so the forces he applies take effect in this same step. The
// road point passed to him keeps level with his hips along z.
void ManHarness::Step(const ManInput& input) {
    const Vector3 hips = driven->CenterPosition();
    driven->ManualFixedUpdate(kPhysicsDt, input.pointerDown, input.deltaRight, input.deltaUp, roadPose,
                              {0, roadCenterY, hips.z}, goalHeightForDeathCheck);
    engine::PhysicsScene::Of(scene).Simulate(kPhysicsDt);
    time += kPhysicsDt;
    if (++steps % kStepsPerFrame == 0) Frame();
}

// Also callable on its own, to let pending work finish without advancing time or physics. The
// camera moves first because ManualUpdate receives it, and destroyed objects are cleared last.
void ManHarness::Frame() {
    // The camera trails the man as the follow camera would.
    if (followCamera) {
        const Vector3 hips = driven->CenterPosition();
        camera->setPosition(hips + Vector3(0, 3, -7));
        camera->LookAt(hips);
    }
    driven->ManualUpdate(kPhysicsDt * kStepsPerFrame, camera);
    engine::SceneManager::ProcessDestroyed();
}

void ManHarness::Run(float seconds, const std::function<ManInput(float)>& input) {
    // Rounding keeps a quotient that lands just under a whole number from losing a step; with
    // steps of 1/240 s, 0.6 s gives 144.
    const int n = static_cast<int>(std::lround(seconds / kPhysicsDt));
    for (int i = 0; i < n; ++i) Step(input(time));
}

// Cloning a character-like template: limbs are copied at run time when they are cut off, so this must
// stay well under a frame's budget.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Reference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

using namespace engine;

namespace {

// Shaped like a body part: numbers, a vector, a parent link and a sibling reference.
class BenchPart : public Component {
    HP_COMPONENT(BenchPart)
public:
    float mass = 1, drag = 0.05f, angularDrag = 0.05f;
    Vector3 anchor, axis{1, 0, 0};
    std::string materialName = "Skin";
    // Left empty on the root; elsewhere it points at another object of the same tree.
    ObjectRef parentPart;
    ComponentRef<BenchPart> opposite;
    // A vector holds its elements on the heap, so each part owns a separate block besides its
    // plain numbers.
    std::vector<float> gains{1, 0.1f, 0.01f};
    // Hands the visitor each data member under a name. A member added to the class but not listed
    // here would stay out of the visitor's sight.
    void Fields(FieldVisitor& v) override {
        Field(v, "mass", mass);
        Field(v, "drag", drag);
        Field(v, "angularDrag", angularDrag);
        Field(v, "anchor", anchor);
        Field(v, "axis", axis);
        Field(v, "materialName", materialName);
        Field(v, "parentPart", parentPart);
        Field(v, "opposite", opposite);
        Field(v, "gains", gains);
    }
};
HP_REGISTER_COMPONENT(BenchPart);

// The plain counterpart to BenchPart: four scalars, with no string, vector or reference among
// them.
class BenchCollider : public Component {
    HP_COMPONENT(BenchCollider)
public:
    float radius = 0.1f, height = 0.5f;
    int direction = 1;
    bool isTrigger = false;
    void Fields(FieldVisitor& v) override {
        Field(v, "radius", radius);
        Field(v, "height", height);
        Field(v, "direction", direction);
        Field(v, "isTrigger", isTrigger);
    }
};
HP_REGISTER_COMPONENT(BenchCollider);

class BenchRenderer : public Component {
    HP_COMPONENT(BenchRenderer)
public:
    Color color{1, 1, 1, 1};
    bool castShadows = true;
    void Fields(FieldVisitor& v) override {
        Field(v, "color", color);
        Field(v, "castShadows", castShadows);
    }
};
HP_REGISTER_COMPONENT(BenchRenderer);

// 12 objects (hips, head, two legs and two arms of two links each, two foot markers), 30 components.
GameObject* BuildMan(Scene* scene) {
    // The tree is built in two passes: first the objects and their parent links, then the
    // components, because a part refers to objects and parts that must already exist.
    GameObject* hips = GameObject::Create("Hips", scene);
    std::vector<GameObject*> all{hips};
    // Appends to `all` in creation order, which the component loop below relies on. Offsets are
    // local and the same for each limb, so they add up along a chain: with no rotation, Thigh.L
    // sits at (0.1, -0.4, 0) from the hips and Shin.L at (0.2, -0.8, 0).
    auto limb = [&](const char* name, GameObject* parent) {
        GameObject* go = GameObject::Create(name, scene);
        go->transform()->SetParent(parent->transform(), false);
        go->transform()->setLocalPosition(Vector3(0.1f, -0.4f, 0));
        all.push_back(go);
        return go;
    };
    GameObject* head = limb("Head", hips);
    GameObject* thighL = limb("Thigh.L", hips);
    GameObject* shinL = limb("Shin.L", thighL);
    GameObject* thighR = limb("Thigh.R", hips);
    GameObject* shinR = limb("Shin.R", thighR);
    GameObject* armL = limb("Arm.L", hips);
    GameObject* foreL = limb("Forearm.L", armL);
    GameObject* armR = limb("Arm.R", hips);
    GameObject* foreR = limb("Forearm.R", armR);
    // The feet must be created last: they take indices 10 and 11 of `all`, just past the loop that
    // adds components.
    limb("Foot.L", shinL);
    limb("Foot.R", shinR);
    (void)head;
    (void)foreL;
    (void)foreR;
    // The ten limbs carry a part, a collider and a renderer; the two foot markers are bare.
    for (size_t i = 0; i < 10; ++i) {
        GameObject* go = all[i];
        auto* part = go->AddComponent<BenchPart>();
        // The hips have no parent, so their link stays unset; Shin.L, for example, gets Thigh.L.
        if (Transform* p = go->transform()->parent()) part->parentPart = p->gameObject();
        go->AddComponent<BenchCollider>();
        go->AddComponent<BenchRenderer>();
    }
    // The two thighs refer to each other, a cycle that parent links alone would not give. It can
    // be set only now, after the loop has added both parts.
    thighL->GetComponent<BenchPart>()->opposite = thighR->GetComponent<BenchPart>();
    thighR->GetComponent<BenchPart>()->opposite = thighL->GetComponent<BenchPart>();
    return hips;
}

// The template is built once, outside the timed loop, so the figure covers the Instantiate call
// and not BuildMan.
void BM_InstantiateCharacter(benchmark::State& state) {
    SceneManager::Reset();
    Scene* scene = SceneManager::CreateScene("Bench");
    SceneManager::SetActiveScene(scene);
    GameObject* man = BuildMan(scene);
    for (auto _ : state) {
        GameObject* copy = Instantiate(man);
        benchmark::DoNotOptimize(copy);
        // Destruction is kept off the clock, yet done in each iteration: otherwise the copies
        // would pile up and later iterations would run beside ever more objects.
        state.PauseTiming();
        DestroyImmediate(copy);
        state.ResumeTiming();
    }
    SceneManager::Reset();
}
BENCHMARK(BM_InstantiateCharacter)->Unit(benchmark::kMicrosecond);

} // namespace

/*
 * Copies an object tree by listing the source objects parents first, building a counterpart for
 * each under an inactive root, then filling in component fields once every counterpart exists.
 * CloneTree does this for the entry points and fills a map from source objects, transforms and
 * components to their copies. CopyFields uses that map while it runs Fields on both components,
 * first to record the source values and then to write them into the target. Awake follows the
 * field copy and the root's activation comes last, so both find a complete tree.
 */
#include "engine/scene/Instantiate.h"

#include <deque>
#include <stdexcept>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"

namespace engine {

struct InstantiateAccess {
    static void Awake(Component* c) {
        // Set before the call because teardown tests this flag to decide whether OnDestroy is due.
        c->awoken_ = true;
        c->Awake();
    }
};

namespace {
// Copying is two walks over the same field list: the first records where every source value lives, the
// second writes them into the target in the same order.
struct Slot {
    // Address of the source value; null in a list's entry, which carries only the element count in
    // size.
    void* ptr;
    size_t size;
};

class Collector final : public FieldVisitor {
public:
    std::vector<Slot> slots;
    // A deque keeps its elements in place as it grows at the end, so the addresses held in slots
    // stay valid; a vector would move them.
    std::deque<int32_t> ints;
    bool IsReading() const override { return false; }
    void Put(void* p) { slots.push_back({p, 0}); }
    void Value(const char*, bool& v) override { Put(&v); }
    // Enum fields pass through a temporary int, so integers are copied rather than pointed at.
    void Value(const char*, int32_t& v) override { Put(&ints.emplace_back(v)); }
    void Value(const char*, int64_t& v) override { Put(&v); }
    void Value(const char*, float& v) override { Put(&v); }
    void Value(const char*, double& v) override { Put(&v); }
    void Value(const char*, std::string& v) override { Put(&v); }
    void Value(const char*, Vector2& v) override { Put(&v); }
    void Value(const char*, Vector3& v) override { Put(&v); }
    void Value(const char*, Vector4& v) override { Put(&v); }
    void Value(const char*, Quaternion& v) override { Put(&v); }
    void Value(const char*, Color& v) override { Put(&v); }
    void Value(const char*, Color32& v) override { Put(&v); }
    void Reference(const char*, ReferenceField& r) override { Put(&r); }
    // Records take no slot, so Applier must not consume one for them either.
    bool BeginRecord(const char*) override { return true; }
    void EndRecord() override {}
    // The count goes in ahead of the elements: a list of three floats, each visited once, gives
    // four slots, one with size 3 and then three addresses.
    bool BeginList(const char*, size_t& size) override {
        slots.push_back({nullptr, size});
        return true;
    }
    void EndList() override {}
};

class Applier final : public FieldVisitor {
public:
    // Keeps references to both arguments, so they must outlive the applier.
    Applier(const std::vector<Slot>& s, const std::unordered_map<const Object*, Object*>& remap) :
        slots_(s), remap_(remap) {}
    bool IsReading() const override { return true; }
    // The cast is unchecked: it is right only because source and target have the same type and
    // visit their fields in the same order.
    template <class T> void Take(T& v) { v = *static_cast<const T*>(Next().ptr); }
    void Value(const char*, bool& v) override { Take(v); }
    void Value(const char*, int32_t& v) override { Take(v); }
    void Value(const char*, int64_t& v) override { Take(v); }
    void Value(const char*, float& v) override { Take(v); }
    void Value(const char*, double& v) override { Take(v); }
    void Value(const char*, std::string& v) override { Take(v); }
    void Value(const char*, Vector2& v) override { Take(v); }
    void Value(const char*, Vector3& v) override { Take(v); }
    void Value(const char*, Vector4& v) override { Take(v); }
    void Value(const char*, Quaternion& v) override { Take(v); }
    void Value(const char*, Color& v) override { Take(v); }
    void Value(const char*, Color32& v) override { Take(v); }
    void Reference(const char*, ReferenceField& r) override {
        // Collector stored this address as a ReferenceField pointer, so it must be cast back to
        // exactly that type and not to a derived one.
        auto* src = static_cast<ReferenceField*>(Next().ptr);
        r.path = src->path;
        if (src->kind() == ReferenceField::Kind::Resource) {
            // Hands over the shared pointer, so source and copy use one loaded resource.
            r.SetResourceErased(src->resourceErased());
            return;
        }
        Object* target = src->targetObject();
        // A target inside the copied tree is swapped for its copy; one that is not in the map,
        // null included, is passed on unchanged.
        auto it = remap_.find(target);
        r.SetTargetObject(it != remap_.end() ? it->second : target);
    }
    bool BeginRecord(const char*) override { return true; }
    void EndRecord() override {}
    bool BeginList(const char*, size_t& size) override {
        // The component gets the count here, before it visits the elements, so it can size its
        // list first.
        size = Next().size;
        return true;
    }
    void EndList() override {}

private:
    const Slot& Next() {
        HP_ASSERT(index_ < slots_.size(), "a copy visits the fields its source visited, in the same order");
        return slots_[index_++];
    }
    const std::vector<Slot>& slots_;
    const std::unordered_map<const Object*, Object*>& remap_;
    size_t index_ = 0;
};

// Puts each parent before its children: A with children B and C, where B has child D, gives A, B,
// D, C. CloneTree needs this order to find a copied parent.
void Collect(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children()) Collect(c->gameObject(), out);
}

GameObject* CloneTree(GameObject* original, Scene* scene, Transform* parent, bool keepWorld) {
    std::vector<GameObject*> sources;
    // Taken before any copy exists, so a parent inside the original's own subtree does not draw
    // the new objects into the walk.
    Collect(original, sources);
    std::unordered_map<const Object*, Object*> remap;
    // Each object adds itself, its transform and its copied components, so four entries fit an
    // object with two further components.
    remap.reserve(sources.size() * 4);
    std::vector<GameObject*> copies;
    copies.reserve(sources.size());
    std::vector<std::pair<Component*, Component*>> pairs;

    for (GameObject* src : sources) {
        GameObject* dst = GameObject::Create(src->name(), scene);
        dst->setLayer(src->layer());
        // Copies are built inactive so no hook runs before every field is in place.
        dst->SetActive(src == original ? false : src->activeSelf());
        Transform* st = src->transform();
        Transform* dt = dst->transform();
        if (src == original) {
            // The parent is set before the pose, because a world position can only be turned into
            // a local one once the parent is known.
            if (parent) dt->SetParent(parent, false);
            if (keepWorld) {
                dt->SetPositionAndRotation(st->position(), st->rotation());
                dt->setLocalScale(st->lossyScale());
            } else {
                dt->setLocalPosition(st->localPosition());
                dt->setLocalRotation(st->localRotation());
                dt->setLocalScale(st->localScale());
            }
        } else {
            // The lookup cannot miss: the source parent came earlier in the list and was mapped
            // then.
            auto* dp = static_cast<Transform*>(remap.at(st->parent()));
            dt->SetParent(dp, false);
            dt->setLocalPosition(st->localPosition());
            dt->setLocalRotation(st->localRotation());
            dt->setLocalScale(st->localScale());
        }
        remap[src] = dst;
        remap[st] = dt;
        for (auto& c : src->components()) {
            // Create has already given the copy its transform, and components waiting for
            // destruction are left behind.
            if (c.get() == st || c->isDestroying()) continue;
            auto made = ComponentRegistry::Create(c->TypeName());
            if (!made)
                throw std::runtime_error(std::string("cannot copy unregistered component type ") + c->TypeName());
            made->setEnabled(c->enabled());
            // Passing false holds Awake back until all fields are copied.
            Component* raw = dst->Attach(std::move(made), false);
            remap[c.get()] = raw;
            pairs.emplace_back(c.get(), raw);
        }
        copies.push_back(dst);
    }
    // Runs after the loop above so that a reference to an object later in the tree already finds
    // its copy in the map.
    for (auto& [s, d] : pairs) CopyFields(*s, *d, remap);

    GameObject* root = copies.front();
    // Copies made in the template store stay inert and are never awoken here.
    if (!scene->isTemplateStore()) {
        for (auto& [s, d] : pairs) InstantiateAccess::Awake(d);
    }
    // Gives the root the original's own flag, which was held at false while the tree was built.
    root->SetActive(original->activeSelf());
    return root;
}
} // namespace

// The recorded slots point into the source and the collector, so both must stay alive and
// unchanged until the target has been written.
void CopyFields(Component& source, Component& target, const std::unordered_map<const Object*, Object*>& remap) {
    Collector collector;
    source.Fields(collector);
    Applier applier(collector.slots, remap);
    target.Fields(applier);
}

GameObject* Instantiate(GameObject* original, Transform* parent, bool instantiateInWorldSpace) {
    if (!original) throw std::invalid_argument("Instantiate: the original is null");
    // The parent's scene wins over the active one, so a copy lives in the same scene as the object
    // above it.
    Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
    if (!scene) scene = SceneManager::CreateScene("Untitled");
    // Without a parent the local values are used even if world space was asked for: an original at
    // local x = 1 under a parent at x = 5 is copied to x = 1.
    return CloneTree(original, scene, parent, parent && instantiateInWorldSpace);
}

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    // The copied local placement is only a start; position and rotation then replace it, while the
    // scale stays as copied.
    GameObject* go = Instantiate(original, parent, false);
    go->transform()->SetPositionAndRotation(position, rotation);
    return go;
}

// The scene must not be null, and it may be the template store, in which case no Awake runs.
GameObject* InstantiateInScene(GameObject* original, Scene* scene) {
    if (!original) throw std::invalid_argument("Instantiate: the original is null");
    return CloneTree(original, scene, nullptr, false);
}

} // namespace engine

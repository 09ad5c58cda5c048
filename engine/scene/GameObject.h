// A scene object: name, layer, active flag, a transform and owned components. Scenes own their objects.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    // Creates an object at the root of `scene` (the active scene when null).
    static GameObject* Create(const std::string& name, Scene* scene = nullptr);
    ~GameObject() override;

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    int layer() const { return layer_; }
    void setLayer(int l) {
        if (l != layer_) layerVersion_.fetch_add(1, std::memory_order_relaxed);
        layer_ = l;
    }
    // Bumps whenever any object's layer changes.
    static uint64_t layerVersion() { return layerVersion_.load(std::memory_order_relaxed); }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds a component created elsewhere (the registry, a clone) and runs its Awake/OnEnable.
    Component* Attach(std::unique_ptr<Component> c, bool awake = true);

    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroying()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroying()) out.push_back(t);
        return out;
    }
    // Depth first from this object, in child order.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object or the nearest ancestor with a T.
    template <class T> T* GetComponentInParent() const {
        for (Transform* t = transform_; t; t = t->parent())
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Child objects by path ("Hips/Head"), or nullptr.
    GameObject* Find(const std::string& path) const;
    // Path of this object below `root` ("" for the root itself); empty also when not below it.
    std::string PathFrom(const GameObject* root) const;

private:
    friend class SceneManager;
    friend class Transform;
    friend class Scene;
    friend class Component;
    friend struct InstantiateAccess;
    GameObject() = default;

    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroying()) out.push_back(t);
        for (Transform* child : transform_->children()) child->gameObject()->CollectInChildren<T>(out, includeInactive);
    }
    // Delivers OnEnable/OnDisable to this subtree after an activation change.
    void PropagateActive();
    // Moves this subtree's ownership into another scene (re-parenting across scenes).
    void MoveToScene(Scene* target);

    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    static inline std::atomic<uint64_t> layerVersion_{1};
    bool activeSelf_ = true;
};

// Queues an object (with its subtree) or a component for destruction at the end of the frame.
void Destroy(Object* object);
inline void Destroy(GameObject* go) { Destroy(static_cast<Object*>(go)); }
// Destroys now; for owners tearing down their own objects outside the frame (tests, shutdown).
void DestroyImmediate(Object* object);

template <class T> bool ComponentRef<T>::ResolveOn(GameObject* node) {
    T* c = node ? node->GetComponent<T>() : nullptr;
    target_ = Handle<T>(c);
    return c != nullptr;
}

} // namespace engine

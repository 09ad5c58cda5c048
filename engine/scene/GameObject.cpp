/*
 * Creates scene objects, attaches their components and delivers OnEnable and OnDisable as active
 * states change. An object owns its components, while its scene owns the object. The
 * enabledNotified_ flag records which hook a component last received, so Attach and
 * PropagateActive can both deliver hooks without repeating one. Changes to components or active
 * state also bump StructureVersion, which makes cached component lists collect again.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"
#include "engine/scene/StructureVersion.h"

namespace engine {

GameObject* GameObject::Create(const std::string& name, Scene* scene) {
    if (!scene) scene = SceneManager::GetActiveScene();
    if (!scene) scene = SceneManager::CreateScene("Untitled");
    std::unique_ptr<GameObject> go(new GameObject());
    go->setName(name);
    go->scene_ = scene;
    auto t = std::make_unique<Transform>();
    // Set before Attach, which copies transform_ into the component, here the transform itself.
    go->transform_ = t.get();
    go->Attach(std::move(t), false);
    GameObject* raw = go.get();
    scene->Adopt(std::move(go));
    scene->roots_.push_back(raw->transform_);
    return raw;
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    StructureVersion::Bump();
    PropagateActive();
}

Component* GameObject::Attach(std::unique_ptr<Component> c, bool awake) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->transform_ = transform_;
    components_.push_back(std::move(c));
    StructureVersion::Bump();
    if (awake && scene_ && !scene_->isTemplateStore()) {
        raw->awoken_ = true;
        raw->Awake();
        // Awake may already have caused OnEnable through PropagateActive, since awoken_ is set
        // before it runs; the flag prevents a second call.
        if (raw->isActiveAndEnabled() && !raw->enabledNotified_) {
            raw->enabledNotified_ = true;
            raw->OnEnable();
        }
    }
    return raw;
}

void GameObject::PropagateActive() {
    if (!scene_ || scene_->isTemplateStore()) return;
    // Snapshot: hooks may add components or children.
    std::vector<Component*> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!c->awoken_) continue;
        bool want = c->isActiveAndEnabled();
        if (want != c->enabledNotified_) {
            // Recorded before the hook runs, so a hook that triggers another propagation does not
            // receive the same call again.
            c->enabledNotified_ = want;
            if (want)
                c->OnEnable();
            else
                c->OnDisable();
        }
    }
    // Copied because hooks below may change the child list. Children are visited even when nothing
    // changed here, as each component compares its own state.
    std::vector<Transform*> kids = transform_->children();
    for (Transform* k : kids) k->gameObject()->PropagateActive();
}

void GameObject::MoveToScene(Scene* target) {
    if (scene_ == target) return;
    // Holds ownership between the two scenes; without it the object would be destroyed on leaving
    // the first.
    auto owned = scene_->Release(this);
    scene_ = target;
    target->Adopt(std::move(owned));
    for (Transform* k : transform_->children()) k->gameObject()->MoveToScene(target);
}

GameObject* GameObject::Find(const std::string& path) const {
    Transform* t = transform_->Find(path);
    return t ? t->gameObject() : nullptr;
}

// Builds the path from the object upwards, leaving out root's own name: Hand under Arm under root
// gives "Arm/Hand". The result is empty both for root itself and for an object not below it.
std::string GameObject::PathFrom(const GameObject* root) const {
    std::string path;
    for (const Transform* t = transform_; t; t = t->parent()) {
        if (t->gameObject() == root) return path;
        path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
    }
    return {};
}

void Destroy(Object* object) { SceneManager::QueueDestroy(object); }
void DestroyImmediate(Object* object) { SceneManager::DestroyNow(object); }

} // namespace engine

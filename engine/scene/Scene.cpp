/*
 * Keeps the scenes, the template store and the queues for loads and destruction in one registry,
 * and controls when objects are torn down. QueueDestroy only marks and queues; ProcessDestroyed
 * later passes each queued object to DestroyNow, which runs the hooks, takes the objects out of
 * their scene and frees them. Unloading a scene instead goes through the Scene destructor, which
 * runs the same hooks for everything it owns. Changes made by destruction bump StructureVersion so
 * that caches notice them.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/DrivenComponents.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/StructureVersion.h"

namespace engine {

namespace {
struct Registry {
    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* active = nullptr;
    // Held apart from scenes, so scenes() does not list it.
    std::unique_ptr<Scene> templateStore;
    // Handles rather than raw pointers, since a queued object may be freed before its turn comes.
    std::vector<Handle<Object>> pending;
    struct QueuedLoad {
        std::string path;
        bool additive;
        std::shared_ptr<SceneLoadOperation> operation;
    };
    std::vector<QueuedLoad> loads;
};
Registry& R() {
    static Registry r;
    return r;
}

void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children()) CollectSubtree(c->gameObject(), out);
}

} // namespace

// Teardown hooks for a set of objects: every OnDisable, then every OnDestroy.
void SceneManager::RunTeardownHooks(const std::vector<GameObject*>& objects) {
    // The flag tells whether OnDisable is due; clearing it first keeps a later teardown from
    // delivering the hook again.
    for (GameObject* g : objects)
        for (auto& c : g->components())
            if (c->enabledNotified_) {
                c->enabledNotified_ = false;
                c->OnDisable();
            }
    for (GameObject* g : objects)
        for (auto& c : g->components())
            if (c->awoken_) {
                c->awoken_ = false;
                c->OnDestroy();
            }
}

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    std::vector<GameObject*> all;
    // The objects are gathered and their hooks run while the whole scene still exists, so a hook
    // can reach the other objects.
    for (Transform* r : roots_) CollectSubtree(r->gameObject(), all);
    if (!templateStore_) SceneManager::RunTeardownHooks(all);
    roots_.clear();
    objects_.clear();
    while (!extensionOrder_.empty()) extensionOrder_.pop_back();
    extensions_.clear();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (Transform* t : roots_)
        if (!t->gameObject()->isDestroying()) out.push_back(t->gameObject());
    return out;
}

void Scene::Adopt(std::unique_ptr<GameObject> go) {
    // Read before the move empties go, since the pointer is also the map key.
    GameObject* raw = go.get();
    objects_.emplace(raw, std::move(go));
}

// Passes ownership to the caller, who decides when the object dies; null means this scene does not
// own it.
std::unique_ptr<GameObject> Scene::Release(GameObject* go) {
    auto it = objects_.find(go);
    if (it == objects_.end()) return nullptr;
    auto owned = std::move(it->second);
    objects_.erase(it);
    return owned;
}

Scene* SceneManager::CreateScene(const std::string& name) {
    auto s = std::make_unique<Scene>(name);
    Scene* raw = s.get();
    R().scenes.push_back(std::move(s));
    if (!R().active) R().active = raw;
    return raw;
}

void SceneManager::UnloadScene(Scene* scene) {
    auto& list = R().scenes;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == scene; });
    if (it == list.end()) return;
    // The scene leaves the list and gives up its active role before it is destroyed, so hooks run
    // by its destructor no longer find it there. The first scene left in the list takes over.
    std::unique_ptr<Scene> owned = std::move(*it);
    list.erase(it);
    if (R().active == scene) R().active = list.empty() ? nullptr : list.front().get();
    owned.reset();
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& path, bool additive) {
    auto operation = std::make_shared<SceneLoadOperation>();
    R().loads.push_back({path, additive, operation});
    return operation;
}

void SceneManager::ProcessPendingLoads() {
    // The queue is emptied first, so a load requested while these run waits for the next call.
    auto loads = std::move(R().loads);
    R().loads.clear();
    for (auto& load : loads) {
        try {
            load.operation->scene = LoadScene(load.path, load.additive);
        } catch (const std::exception& e) {
            load.operation->error = e.what();
            Log::Error(e.what());
        }
        // Set on success and failure alike, after scene or error is filled in; a failed load does
        // not stop those behind it.
        load.operation->isDone = true;
    }
}

Scene* SceneManager::GetActiveScene() { return R().active; }
void SceneManager::SetActiveScene(Scene* scene) { R().active = scene; }
const std::vector<std::unique_ptr<Scene>>& SceneManager::scenes() { return R().scenes; }

Scene* SceneManager::TemplateStore() {
    if (!R().templateStore) {
        R().templateStore = std::make_unique<Scene>("Templates");
        R().templateStore->templateStore_ = true;
    }
    return R().templateStore.get();
}

void SceneManager::QueueDestroy(Object* object) {
    // An object already marked is ignored, so destroying it twice queues it once.
    if (!object || object->destroying_) return;
    StructureVersion::Bump();
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        std::vector<GameObject*> all;
        CollectSubtree(go, all);
        // The whole subtree is marked at once but only its top is queued: an object with three
        // childless children marks four objects and adds one entry.
        for (GameObject* g : all) {
            g->destroying_ = true;
            for (auto& c : g->components_) c->destroying_ = true;
        }
    } else if (dynamic_cast<Transform*>(object)) {
        return; // a transform goes with its object
    } else {
        object->destroying_ = true;
    }
    R().pending.emplace_back(object);
}

void SceneManager::DestroyNow(Object* object) {
    if (!object) return;
    StructureVersion::Bump();
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        std::vector<GameObject*> all;
        CollectSubtree(go, all);
        for (GameObject* g : all) g->destroying_ = true;
        Scene* scene = go->scene();
        if (!scene->isTemplateStore()) RunTeardownHooks(all);
        // Detached only after the hooks, which can therefore still see the parent.
        go->transform()->Detach();
        // Free children before parents so no object outlives its parent's transform.
        std::vector<std::unique_ptr<GameObject>> owned;
        // Release only moves ownership, so nothing is freed until every object has left its scene.
        for (auto it = all.rbegin(); it != all.rend(); ++it) owned.push_back((*it)->scene()->Release(*it));
        owned.clear();
        return;
    }
    auto* c = dynamic_cast<Component*>(object);
    if (!c || dynamic_cast<Transform*>(c)) return;
    GameObject* go = c->gameObject();
    if (c->enabledNotified_) {
        c->enabledNotified_ = false;
        c->OnDisable();
    }
    // OnDestroy pairs with Awake, so a component that was never awoken goes without it.
    if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
    }
    auto& list = go->components_;
    // Looked up after the hooks, since they may have changed the list.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void SceneManager::ProcessDestroyed() {
    // OnDestroy may destroy more; keep going until nothing is queued.
    while (!R().pending.empty()) {
        // Hooks may add to pending, so the loop works on a batch moved out of it.
        auto batch = std::move(R().pending);
        R().pending.clear();
        for (auto& h : batch)
            if (Object* o = h.get()) DestroyNow(o);
    }
}

void SceneManager::Reset() {
    R().pending.clear();
    R().loads.clear();
    // Loops until the list is empty, so a scene created by a teardown hook is unloaded too.
    while (!R().scenes.empty()) {
        auto s = std::move(R().scenes.back());
        R().scenes.pop_back();
        s.reset();
    }
    R().active = nullptr;
    R().templateStore.reset();
    DrivenComponents::Clear();
}

} // namespace engine

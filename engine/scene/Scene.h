// Scenes own their objects. Several scenes can be loaded at once (the overlay scene is added to the game
// scene); one is active and receives objects created without a scene.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Json.h"

namespace engine {

class GameObject;
class Object;
class Transform;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    int objectCount() const { return static_cast<int>(objects_.size()); }
    // Objects in the template store are inert: no lifecycle hooks, no physics, no rendering.
    bool isTemplateStore() const { return templateStore_; }

    // The scene file's "settings" object (fog, ambient light, physics gravity, ...), read by subsystems.
    JsonValue settings = JsonValue::MakeObject();

    // Per-scene state of an engine subsystem (the physics world, the render settings), made on first use
    // and destroyed with the scene after its objects.
    template <class T> T& Extension() {
        auto it = extensions_.find(typeid(T));
        if (it == extensions_.end()) {
            auto p = std::make_shared<T>(*this);
            it = extensions_.emplace(typeid(T), p).first;
            extensionOrder_.push_back(p);
        }
        return *static_cast<T*>(it->second.get());
    }
    template <class T> T* FindExtension() const {
        auto it = extensions_.find(typeid(T));
        return it == extensions_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    void Adopt(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> Release(GameObject* go);

    std::string name_;
    bool templateStore_ = false;
    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> extensions_;
    std::vector<std::shared_ptr<void>> extensionOrder_;
};

// A scene load that completes during a later frame (SceneManager::ProcessPendingLoads). On failure `scene`
// stays null and `error` says why.
struct SceneLoadOperation {
    bool isDone = false;
    Scene* scene = nullptr;
    std::string error;
};

class SceneManager {
public:
    // A new empty scene; it becomes active when no scene is.
    static Scene* CreateScene(const std::string& name);
    // Loads a scene file (a resource path such as "OverlayScene"). Single mode unloads every other scene
    // (at the end of the frame); additive keeps them. Throws ResourceError on a missing or bad file.
    static Scene* LoadScene(const std::string& path, bool additive);
    // Builds a scene file's objects as LoadScene does, in the template store, and frees them again without
    // starting anything; returns the file's "settings". Throws ResourceError like LoadScene.
    static JsonValue CheckScene(const std::string& path);
    // The same, done during the next frame; the error of a missing or bad file is logged and kept.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& path, bool additive);
    // Completes the queued loads; the app calls it once per frame.
    static void ProcessPendingLoads();
    static void UnloadScene(Scene* scene);
    static Scene* GetActiveScene();
    static void SetActiveScene(Scene* scene);
    static const std::vector<std::unique_ptr<Scene>>& scenes();
    // The hidden scene that holds loaded templates.
    static Scene* TemplateStore();

    // Frees everything queued by Destroy; called by the app at the end of every frame.
    static void ProcessDestroyed();
    static void QueueDestroy(Object* object);
    static void DestroyNow(Object* object);
    // Unloads every scene and the template store (tests, shutdown).
    static void Reset();

private:
    friend class Scene;
    // Every OnDisable, then every OnDestroy, for objects about to be freed.
    static void RunTeardownHooks(const std::vector<GameObject*>& objects);
};

} // namespace engine

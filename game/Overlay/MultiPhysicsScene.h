// The root component of a scene that is loaded beside the game scene and keeps a physics world of its own.
// That world moves only when the game steps it by hand (ManualFixedUpdate), in slow motion when its time
// scale is below 1, and the scene answers ray and sphere casts through a screen point in that world alone.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reference.h"
#include "engine/scene/Scene.h"
#include "game/Level/Owner.h"

class MultiPhysicsScene : public engine::Component {
public:
    template <class T> struct LoadResult { engine::Handle<T> value; };

    // Layer 2 is left out of sphere casts (what must never block a tap lives there).
    static constexpr int32_t kSphereCastLayers = ~engine::LayerMask::Bit(2);
    static constexpr float kUnlimited = std::numeric_limits<float>::max();

    float physicsTimeScale = 1;
    int raycastResultCapacity = 8;

    void Fields(engine::FieldVisitor& v) override;

    virtual void ManualStart() {}
    virtual void OnFixedUpdate(float deltaTime) {}

    // Loads scene `name` additively; its first root object with a T becomes result.value, is started and
    // deactivated. Without one the result stays empty.
    template <class T> static engine::Routine CoLoad(std::string name, LoadResult<T>& result);

    void Show(bool setToActiveScene);
    void SetPhysicsTimeScale(float value) { physicsTimeScale = value; }
    // Adds the scaled time and steps this scene's world by whole fixed steps.
    void ManualFixedUpdate(float deltaTime);

    // The nearest hit of the camera ray through a screen point whose collider belongs to a T, or none
    // (hitPoint then stays zero).
    template <class T>
    T* Raycast(engine::Vector3& hitPoint, engine::Vector2 screenPosition, const engine::Camera& camera,
               float maxDistance, int32_t layerMask) {
        hitPoint = engine::Vector3();
        const engine::Ray ray = camera.ScreenPointToRay(engine::Vector3(screenPosition.x, screenPosition.y, 0));
        const int count = Fill(PhysicsWorld().RaycastAll(ray.origin, ray.direction, maxDistance, layerMask));
        return NearestOwned<T>(raycastHits.data(), count, hitPoint);
    }
    template <class T>
    T* Raycast(engine::Vector2 screenPosition, const engine::Camera& camera, float maxDistance, int32_t layerMask) {
        engine::Vector3 ignored;
        return Raycast<T>(ignored, screenPosition, camera, maxDistance, layerMask);
    }
    template <class T>
    T* SphereCast(engine::Vector3& hitPoint, engine::Vector2 screenPosition, float radius, const engine::Camera& camera,
                  float maxDistance, int32_t layerMask) {
        hitPoint = engine::Vector3();
        const engine::Ray ray = camera.ScreenPointToRay(engine::Vector3(screenPosition.x, screenPosition.y, 0));
        const int count = Fill(PhysicsWorld().SphereCastAll(ray.origin, radius, ray.direction, maxDistance, layerMask));
        return NearestOwned<T>(raycastHits.data(), count, hitPoint);
    }
    template <class T>
    T* SphereCast(engine::Vector2 screenPosition, float radius, const engine::Camera& camera, float maxDistance,
                  int32_t layerMask) {
        engine::Vector3 ignored;
        return SphereCast<T>(ignored, screenPosition, radius, camera, maxDistance, layerMask);
    }

    // Among `count` hits, the owner of the nearest one that has a T owner; strictly nearer wins, so of equal
    // distances the first stays. hitPoint is that hit's point, untouched when none has an owner.
    template <class T> static T* NearestOwned(const engine::RaycastHit* hits, int count, engine::Vector3& hitPoint) {
        T* best = nullptr;
        float bestDistance = 0;
        for (int i = 0; i < count; ++i) {
            T* owner = GetOwner<T>(hits[i].collider);
            if (!owner || (best && !(hits[i].distance < bestDistance))) continue;
            best = owner;
            bestDistance = hits[i].distance;
            hitPoint = hits[i].point;
        }
        return best;
    }

    float PhysicsTime() const { return physicsTime; }
    size_t RaycastBufferLength() const { return raycastHits.size(); }
    engine::Scene* GetScene() const { return scene; }
    engine::PhysicsScene& PhysicsWorld() const;

protected:
    // Copies at most the buffer's length of `hits` into the reusable buffer; the buffer grows to the
    // capacity first and never shrinks.
    int Fill(const std::vector<engine::RaycastHit>& hits);

    float physicsTime = 0;
    std::vector<engine::RaycastHit> raycastHits;
    engine::Scene* scene = nullptr;
};

template <class T> engine::Routine MultiPhysicsScene::CoLoad(std::string name, LoadResult<T>& result) {
    engine::Log::Info("LoadScene: " + name);
    const auto operation = engine::SceneManager::LoadSceneAsync(name, true);
    while (!operation->isDone) co_await engine::NextFrame();
    engine::Scene* loaded = nullptr;
    for (const auto& s : engine::SceneManager::scenes())
        if (s->name() == name) loaded = s.get();
    if (!loaded) co_return;
    for (engine::GameObject* root : loaded->GetRootGameObjects()) {
        T* component = root->GetComponent<T>();
        if (!component) continue;
        result.value = engine::Handle<T>(component);
        component->scene = loaded;
        component->ManualStart();
        root->SetActive(false);
        break;
    }
}

/*
 * Steps a separate physics world from saved-up scaled time and buffers its cast hits for the owner
 * search.
 */
#include "game/Overlay/MultiPhysicsScene.h"

#include "engine/core/Time.h"

void MultiPhysicsScene::Fields(engine::FieldVisitor& v) {
    Field(v, "physicsTimeScale", physicsTimeScale);
    Field(v, "raycastResultCapacity", raycastResultCapacity);
}

void MultiPhysicsScene::Show(bool setToActiveScene) {
    gameObject()->SetActive(true);
    if (setToActiveScene) engine::SceneManager::SetActiveScene(gameObject()->scene());
}

engine::PhysicsScene& MultiPhysicsScene::PhysicsWorld() const {
    return engine::PhysicsScene::Of(gameObject()->scene());
}

void MultiPhysicsScene::ManualFixedUpdate(float deltaTime) {
    physicsTime += physicsTimeScale * deltaTime;
    const float step = engine::Time::fixedDeltaTime();
    // Leftover time carries over: at scale 0.25 and a 0.02 step, each 0.02 call adds 0.005, so the
    // world moves about every fourth call.
    while (physicsTime >= step) {
        OnFixedUpdate(deltaTime);
        physicsTime -= step;
        PhysicsWorld().Simulate(step);
    }
}

int MultiPhysicsScene::Fill(const std::vector<engine::RaycastHit>& hits) {
    if (raycastHits.size() < static_cast<size_t>(std::max(0, raycastResultCapacity)))
        raycastHits.resize(static_cast<size_t>(raycastResultCapacity));
    // Hits beyond the buffer are dropped in the order given. Callers must read only the returned
    // count, since older hits may remain behind it.
    const size_t count = std::min(hits.size(), raycastHits.size());
    std::copy(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(count), raycastHits.begin());
    return static_cast<int>(count);
}

/*
 * Holds one screen at a time and passes the physics step and the frame update on to it, together
 * with the overlay's camera. CoShow takes the screen in, prepares camera and backdrop, and waits
 * for the screen's own CoShow. Removing the screen is a separate step, DestroyContents.
 * ManualStart has to run before the first show, since it stores the camera pose that CoShow
 * restores.
 */
#include "game/Overlay/OverlayScene.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"

HP_REGISTER_COMPONENT(OverlayScene);

void OverlayScene::Fields(engine::FieldVisitor& v) {
    MultiPhysicsScene::Fields(v);
    Field(v, "backgroundDistance", backgroundDistance);
    Field(v, "camera", camera);
    Field(v, "background", background);
}

void OverlayScene::ManualStart() {
    if (!camera) {
        engine::Log::Error("OverlayScene on \"" + gameObject()->name() + "\" has no camera; screens stay dark.");
        return;
    }
    camera->setEnabled(false);
    cameraDefaultPosition = camera->transform()->position();
    cameraDefaultRotation = camera->transform()->rotation();
}

void OverlayScene::OnFixedUpdate(float deltaTime) {
    if (contents && camera) contents->ManualFixedUpdate(deltaTime, *camera.get());
}

// Half the view's height is the distance times the tangent of half the angle. For 90 degrees,
// aspect 2 and distance 100 the tangent is 1, which gives (400, 200, 1).
engine::Vector3 OverlayScene::CalcBackgroundScale(float fieldOfViewDegrees, float aspect, float distance) {
    const float t = std::tan(fieldOfViewDegrees * engine::Mathf::Deg2Rad * 0.5f);
    return {2 * distance * t * aspect, 2 * distance * t, 1};
}

engine::Routine OverlayScene::CoShow(OverlayContents* contents_, std::shared_ptr<engine::Texture> backgroundTexture,
                                     SaveData& saveData, const LevelTable& levelTable,
                                     Pelmo::HyperCasual::SystemService& systemService, int currentLevelIndex,
                                     bool budgeVisible) {
    contents = engine::Handle<OverlayContents>(contents_);
    if (!contents || !camera) co_return;
    engine::Camera* cam = camera.get();
    cam->setEnabled(true);
    // Screens move this camera while they are open, so the pose saved in ManualStart is put back
    // before the next one starts.
    cam->transform()->setPosition(cameraDefaultPosition);
    cam->transform()->setRotation(cameraDefaultRotation);
    if (background) {
        background->transform()->setLocalScale(
            CalcBackgroundScale(cam->fieldOfView, cam->aspect(), backgroundDistance));
        if (engine::Material* m = background->material()) m->setMainTexture(std::move(backgroundTexture));
    }
    co_await contents->CoShow(saveData, levelTable, systemService, currentLevelIndex, *cam, *this, budgeVisible);
    // Checked again because the camera may have been destroyed during the wait.
    if (camera) camera->setEnabled(false);
}

void OverlayScene::ManualUpdate(float deltaTime, bool rewardedReady, Pelmo::PointerState& pointerState,
                                Pelmo::HyperCasual::SystemService& systemService, SaveData& saveData,
                                const LevelTable& levelTable) {
    if (!contents || !camera) return;
    contents->ManualUpdate(deltaTime, rewardedReady, pointerState, systemService, saveData, levelTable, *camera.get(),
                           *this);
}

void OverlayScene::DestroyContents() {
    if (!contents) return;
    // The screen gets its ManualStop while its object still exists.
    contents->ManualStop();
    engine::Destroy(contents->gameObject());
    contents = engine::Handle<OverlayContents>();
}

// The scene the game's screens are shown in: loaded once beside the game scene and kept, with its own
// camera, light, ground and physics world. Opening a screen puts its contents in, turns the camera on and
// shows the frozen, blurred last frame of the game on a quad that fills the view far behind everything.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Reference.h"
#include "game/Overlay/MultiPhysicsScene.h"
#include "game/Overlay/OverlayContents.h"

class OverlayScene final : public MultiPhysicsScene {
    HP_COMPONENT(OverlayScene)
public:
    float backgroundDistance = 100;
    engine::ComponentRef<engine::Camera> camera;
    engine::ComponentRef<engine::MeshRenderer> background; // a unit quad

    void Fields(engine::FieldVisitor& v) override;
    void ManualStart() override;
    void OnFixedUpdate(float deltaTime) override;

    // Shows `contents` over the backdrop and ends when their own CoShow ends; the contents stay until
    // DestroyContents.
    engine::Routine CoShow(OverlayContents* contents, std::shared_ptr<engine::Texture> backgroundTexture,
                           SaveData& saveData, const LevelTable& levelTable,
                           Pelmo::HyperCasual::SystemService& systemService, int currentLevelIndex, bool budgeVisible);
    void ManualUpdate(float deltaTime, bool rewardedReady, Pelmo::PointerState& pointerState,
                      Pelmo::HyperCasual::SystemService& systemService, SaveData& saveData,
                      const LevelTable& levelTable);

    // A destroyed contents object counts as none.
    bool HasContents() const { return static_cast<bool>(contents); }
    OverlayContents* Contents() const { return contents.get(); }
    void DestroyContents();

    // The backdrop quad's scale that fills a view of this vertical field of view and aspect at `distance`.
    static engine::Vector3 CalcBackgroundScale(float fieldOfViewDegrees, float aspect, float distance);

private:
    engine::Handle<OverlayContents> contents;
    engine::Vector3 cameraDefaultPosition;
    engine::Quaternion cameraDefaultRotation = engine::Quaternion::identity();
};

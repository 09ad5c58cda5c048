// The new-character offer: the character the player does not own yet stands on the overlay's ground as a
// live figure. Dragging swings the camera round it on a sphere, a tap on the figure pushes it, the one buy
// button sells it for money or for a watched rewarded advert, and a tap on empty space declines.
#pragma once

#include <map>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Reference.h"
#include "framework/control/PidSettings.h"
#include "framework/ui/BuyButton.h"
#include "game/Overlay/OverlayContents.h"

class Level;
class Man;
class MoneyView;

class OfferScene21 final : public OfferScene, public Pelmo::HyperCasual::BuyButton::IReceiver {
    HP_COMPONENT(OfferScene21)
public:
    float dragAccel = 4;
    float dragDumpUp = 1;
    float dragDumpDown = 16;
    float cameraDistance = 3;
    float cameraTargetY = 1;
    float tapForce = 10;
    engine::Vector3 initialCameraVelocity{0.1f, 1, 0.05f};
    Pelmo::PidSettings fixPid{0, 0, 0};
    engine::ComponentRef<Level> dummyLevel;
    engine::ComponentRef<Pelmo::HyperCasual::BuyButton> buyButton;
    engine::ComponentRef<MoneyView> moneyView;

    void Fields(engine::FieldVisitor& v) override;

    // OfferScene.
    void ManualStart(const std::string& manName, bool vibrationSupported, bool vibrationEnabled) override;
    bool Accepted() const override { return accepted; }
    engine::Routine CoShow(SaveData& saveData, const LevelTable& levelTable,
                           Pelmo::HyperCasual::SystemService& systemService, int currentLevelIndex,
                           engine::Camera& camera, OverlayScene& scene, bool budgeVisible) override;
    void ManualFixedUpdate(float deltaTime, engine::Camera& camera) override;
    void ManualUpdate(float deltaTime, bool rewardedReady, Pelmo::PointerState& pointerState,
                      Pelmo::HyperCasual::SystemService& systemService, SaveData& saveData,
                      const LevelTable& levelTable, engine::Camera& camera, OverlayScene& scene) override;

    // BuyButton::IReceiver.
    void OnBuyButtonBeginDrag(engine::PointerEventData&) override {}
    void OnBuyButtonEndDrag(engine::PointerEventData&) override {}
    void OnBuyButtonClick(Pelmo::HyperCasual::BuyButton& button) override { clickedButton = &button; }

    // One step of the orbit: the camera moves with its velocity, is put back on the sphere of
    // cameraDistance round the target above sceneOrigin, and looks at that target.
    void UpdateCamera(const engine::Vector3& accel, engine::Camera& camera, const engine::Vector3& sceneOrigin,
                      float deltaTime);
    // Presses and releases of the pointers: push the figure, or close on a tap on empty space.
    void UpdateTaps(Pelmo::PointerState& pointerState, Pelmo::HyperCasual::SystemService& systemService,
                    engine::Camera& camera, OverlayScene& scene);

    bool Ended() const { return end; }
    Man* Figure() const;
    bool ManFixed() const { return manFixed; }
    const engine::Vector3& CameraVelocity() const { return cameraVelocity; }
    const std::string& ManName() const { return manName; }

private:
    // False (and the screen ends at once) when the character cannot be shown.
    bool InitializeForShow(SaveData& saveData, const LevelTable& levelTable, engine::Camera& camera,
                           OverlayScene& scene);
    engine::Routine CoBuy(Pelmo::HyperCasual::BuyButton& button, SaveData& saveData, const LevelTable& levelTable,
                          Pelmo::HyperCasual::SystemService& systemService);
    void Sold(SaveData& saveData, Pelmo::HyperCasual::SystemService& systemService);

    std::string manName;
    engine::Handle<Man> man;
    bool end = false;
    Pelmo::HyperCasual::BuyButton* clickedButton = nullptr;
    bool accepted = false;
    // What each pointer pressed on; `hit` stays true even if that figure is gone by the release.
    struct Press {
        engine::Handle<Man> man;
        bool hit = false;
    };
    std::map<int, Press> raycastMen;
    engine::Vector3 cameraVelocity;
    float cameraDistanceFromOrigin = 0;
    bool manFixed = false;
    double price = 0;
};

// The root component of the game scene and the only place where the game's time is driven. It starts
// the services, the level table and the save data, then plays one level after another forever: every
// physics step it advances the level, the follow camera and the physics world; every frame the
// pointers, the widgets and the level's visuals.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reference.h"
#include "engine/ui/EventHandlers.h"
#include "framework/input/PointerState.h"
#include "game/Flow/AbTests.h"
#include "game/Flow/LevelTable.h"
#include "game/Flow/MainLevel.h"
#include "game/Flow/MainLevelBinding.h"
#include "game/Flow/Progression.h"
#include "game/Flow/SaveData.h"
#include "game/Level/Owner.h"

namespace engine {
class Camera;
class Light;
class Text;
} // namespace engine
namespace Pelmo {
class FullScreenInputHandler;
class PhysicCameraController;
class SoundManager;
} // namespace Pelmo
namespace Pelmo::HyperCasual {
class CpiTestKit;
class LevelComplete;
class SystemService;
} // namespace Pelmo::HyperCasual
class LevelIndexView;
class MoneyView;
class RetryButton;
class SettingsButton;
class SpeedMeter;
struct MainTestAccess;

class Main final : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   private IProgressionView {
    HP_COMPONENT(Main)
public:
    // Tuning of the follow camera; angles in degrees.
    struct CameraSettings {
        bool sideView = false;
        float viewRadiusSideMultiplier = 2;
        float viewRadius = 1;
        float deathViewRadiusFactor = 2;
        float cameraAngleX = 0;
        float deathCameraAngleX = 20;
        float positionSmoothing = 8;
        float viewSmoothing5 = 1;
        float moveForwardBlend5 = 0.25f;
        float angleXOffsetOnCollide5 = 10;
        float angleXOffsetOnNearCollision5 = 5;
        float angleXOffsetHeightFactor5 = 1;
        float angleXOffsetCenterHeight5 = 1;
        float angleXOffsetHeightFactor10 = 1;
        float forwardDistanceOnGoal10 = 1;
        float angleXMax10 = 45;
        float proximityColliderRadius20 = 0;
        float proximityAvoidance20 = 0;
        float angleXOffsetOnCollide20 = 10;
        float angleXOffsetOnNearCollision20 = 5;
        float velocityRadiusFactorBase28 = 0.7f;
        float velocityRadiusFactor28 = 1;
        float radiusSmoothing28 = 1;

        void Fields(engine::FieldVisitor& v);
    };

    // Key of the level index that older installs kept on its own; only read.
    static constexpr const char* levelIndexKey = "levelIndex";
    // Screen margins the follow camera keeps around the framed points.
    static constexpr float kTopMargin = 0.1f, kBottomMargin = 0.2f, kLeftMargin = 0.1f, kRightMargin = 0.1f;

    // Author-set.
    CameraSettings cameraSettings;
    float deathWait = 0.5f;
    engine::ComponentRef<Pelmo::HyperCasual::LevelComplete> levelComplete;
    engine::ComponentRef<engine::Camera> mainCamera;
    engine::ComponentRef<Pelmo::PhysicCameraController> cameraController;
    engine::ComponentRef<Pelmo::FullScreenInputHandler> inputHandler;
    engine::ComponentRef<Pelmo::HyperCasual::CpiTestKit> cpiTestKit;
    engine::ComponentRef<Pelmo::HyperCasual::SystemService> systemService;
    engine::ComponentRef<Pelmo::SoundManager> soundManager;
    engine::ComponentRef<engine::Text> debugText;
    engine::ComponentRef<LevelIndexView> levelIndexView;
    std::string enemyTemplate11, enemyTemplate12; // resource paths of the rival holders
    engine::ComponentRef<MoneyView> moneyView;
    engine::ComponentRef<SettingsButton> settingsButton;
    engine::ComponentRef<RetryButton> retryButton;
    engine::ComponentRef<SpeedMeter> speedMeter;
    engine::ComponentRef<engine::Light> mainLight;
    // Shown when no level can be loaded at all.
    engine::ObjectRef errorScreen;

    Main();
    ~Main() override;
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override { setEngineDriven(true); }
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    engine::Routine CoGameLoop();
    engine::Routine CoLevel();
    // False when no level could be loaded in three attempts.
    bool LoadLevel();
    std::optional<std::string> SelectEnemyMan();
    double GetMoney(double multiplier);
    bool TryUnveilAndUnlock();
    void TryShowLevelIndex();
    void TryShowSettingsButton();
    void TryShowSettingsBudge0();
    void TryVibrateWeak();
    engine::Routine CoLoadOverlayScene();
    engine::Routine CoShowSettings();
    engine::Routine CoOffer();
    std::optional<std::string> SelectManOffered() const;

    void UpdateCamera(float deltaTime);
    // The camera mode in force: the table's version, or the A/B value when the table leaves it open.
    int CameraVersion() const;

    // The nearest T on the node or one of its ancestors; null for a null node or when there is none.
    template <class T> static T* GetOwner(const engine::Transform* node) {
        return ::GetOwner<T>(node ? node->gameObject() : nullptr);
    }
    static void Log(const std::string&) {}

    int CurrentLevelIndex() const { return currentLevelIndex; }
    const SaveData& GetSaveData() const { return saveData; }
    MainLevel* CurrentLevel() const { return levelObject ? level : nullptr; }
    bool LevelMissing() const { return levelMissing; }

private:
    friend struct MainTestAccess;

    void UpdateCamera0(float deltaTime);
    void UpdateCamera5(float deltaTime);
    void UpdateCamera7(float deltaTime);
    // The tilted look-ahead shared by modes 5 and 7.
    void UpdateCameraTilted(float deltaTime, bool mode7);
    void UpdateCamera10(float deltaTime, bool sideOnGoal, float proximityColliderRadius, float proximityAvoidance,
                        bool colliderSwitchEnabled, float collisionAngleOffset, float nearCollisionAngleOffset);
    void UpdateCamera28(float deltaTime, float proximityColliderRadius, float proximityAvoidance);
    // Steps shared by the modes.
    engine::Vector3 SmoothPlayerPosition(const engine::Vector3& c, float deltaTime);
    void SmoothCameraForward(const engine::Vector3& target, float deltaTime);
    float GroundYBelow(const engine::Vector3& p) const;

    void ReportFailure();
    void SaveUserData();
    bool StartUp();
    static std::optional<std::string> TakeCameraOverride();
    void ApplyCameraOverride(const std::string& value);
    void ShowErrorScreen();
    void DestroyLevel();
    // The level component on `go` as the flow sees it, or null when it has none.
    MainLevel* BindLevel(engine::GameObject* go);

    // IProgressionView
    bool MoneyViewHidden() const override;
    void ShowMoney(double money) override;
    void SetMoneyDelta(double delta) override;
    void SetSettingsBadge(bool visible) override;
    void LoadRewarded() override;

    engine::Handle<engine::GameObject> levelObject;
    MainLevel* level = nullptr; // the level component on levelObject, or its binding
    std::unique_ptr<MainLevelBinding> levelBinding;
    int currentLevelIndex = 0;
    std::optional<int> levelMoveRequest;
    std::unique_ptr<LevelTable> levelTable;
    std::unique_ptr<AbTests> abTests;
    SaveData saveData;
    engine::Vector3 smoothedPlayerPosition;
    engine::Vector3 smoothedCameraForward;
    float viewRadiusSmoothed = 0;
    std::unique_ptr<Pelmo::PointerState> pointerState;
    bool firstFrame = true;
    std::set<std::string> offeredManNames;
    float defaultFogDensity = 0;
    std::chrono::system_clock::time_point levelStartTime;
    bool levelMissing = false;
    std::vector<engine::Vector3> cameraPoints; // rebuilt every step; kept to avoid reallocating
};

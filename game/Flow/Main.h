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
#include "game/Camera/FollowCamera.h"
#include "game/Flow/AbTests.h"
#include "game/Flow/CharacterChoice.h"
#include "game/Flow/LevelTable.h"
#include "game/Flow/MainLevel.h"
#include "game/Flow/MainLevelBinding.h"
#include "game/Flow/Progression.h"
#include "game/Flow/SaveData.h"
#include "game/Flow/Variants.h"
#include "game/Level/Owner.h"

namespace engine {
class Camera;
class Light;
class Text;
} // namespace engine
namespace Pelmo {
class BluredScreenRenderer;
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
class OverlayContents;
class OverlayScene;
class MoneyView;
class RetryButton;
class SettingsButton;
class SpeedMeter;

class Main final : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   private IProgressionView {
    HP_COMPONENT(Main)
public:
    // Key of the level index that older installs kept on its own; only read.
    static constexpr const char* levelIndexKey = "levelIndex";
    // Author-set. The follow camera's settings are authored as "cameraSettings".
    FollowCamera followCamera;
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
    engine::ComponentRef<Pelmo::BluredScreenRenderer> bluredScreenRenderer;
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

    // The level loop (LevelLoop.cpp): one level after another, its outcome, the money and the rival.
    engine::Routine CoGameLoop();
    engine::Routine CoLevel();
    // False when no level could be loaded in three attempts.
    bool LoadLevel();
    // Loads and starts the table's level at an index; false when it is missing or cannot be played.
    bool TryLoadLevelAt(int index, const std::string& manName);
    // Starts the level just bound with the character; false when the level cannot be played.
    bool StartLevel(const std::string& manName);
    std::optional<std::string> SelectEnemyMan();
    double GetMoney(double multiplier);
    bool TryUnveilAndUnlock();

    // The overlay screens (OverlayFlows.cpp): settings and shop, and the offer after a cleared level.
    engine::Routine CoLoadOverlayScene();
    engine::Routine CoShowSettings();
    engine::Routine CoOffer();
    std::optional<std::string> SelectManOffered() const;
    // The overlay scene once loaded, or null.
    OverlayScene* GetOverlayScene() const;
    // An overlay screen is open: the level is frozen.
    bool OverlayShown() const;

    // When the widgets show (WidgetRules.cpp).
    void TryShowLevelIndex();
    void TryShowSettingsButton();
    void TryShowSettingsBudge0();
    void TryVibrateWeak();

    // One step of the follow camera for the running level.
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
    // The table in play; null before start-up has read it.
    const LevelTable* GetLevelTable() const { return levelTable.get(); }
    MainLevel* CurrentLevel() const { return levelObject ? level : nullptr; }
    bool LevelMissing() const { return levelMissing; }

private:
    void ReportFailure();
    void SaveUserData();
    bool StartUp();
    static std::optional<std::string> TakeCameraOverride();
    void ApplyCameraOverride(const std::string& value);
    void ShowErrorScreen();
    // The screen template at `path` as a T, or null (silently when there is none, logged when it is broken).
    template <class T> static T* LoadContents(const std::string& path);
    // Freezes the game into the backdrop and makes the overlay scene the one seen; then shows a screen there
    // until it closes and gives the view back to the game.
    engine::Routine CoEnterOverlay(float physicsTimeScale);
    engine::Routine CoShowOverlay(OverlayContents& contents);
    void HideGameView();
    void RestoreGameView();
    // The device can vibrate and the vibration rules are on.
    bool VibrationSupported() const;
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
    Variants variants;
    std::unique_ptr<Pelmo::PointerState> pointerState;
    bool firstFrame = true;
    std::set<std::string> offeredManNames;
    engine::Handle<OverlayScene> overlayScene;
    // Offered characters whose template is missing; each is reported once.
    std::set<std::string> unavailableOfferedMen;
    float defaultFogDensity = 0;
    std::chrono::system_clock::time_point levelStartTime;
    bool levelMissing = false;
    CharacterChoice characters;
    std::set<std::string> unusableLevels; // resource paths of levels found unplayable this run
};

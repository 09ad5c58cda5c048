#include "game/Flow/Main.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "framework/camera/PhysicCameraController.h"
#include "framework/input/FullScreenInputHandler.h"
#include "framework/render/BluredScreenRenderer.h"
#include "framework/services/SystemService.h"
#include "framework/services/abtest/AbTestOverrides.h"
#include "framework/services/analytics/CpiTestKit.h"
#include "framework/sound/SoundManager.h"
#include "framework/ui/LevelComplete.h"
#include "game/Overlay/OverlayScene.h"
#include "game/Ui/LevelIndexView.h"
#include "game/Ui/MoneyView.h"
#include "game/Ui/RetryButton.h"
#include "game/Ui/SettingsButton.h"
#include "game/Ui/SpeedMeter.h"

using namespace engine;
using Pelmo::HyperCasual::SystemService;

HP_REGISTER_COMPONENT(Main);

namespace {
// Each of these must be wired in the scene; start-up names the first one missing.
template <class R> bool Wired(const R& ref, const char* name) {
    if (ref) return true;
    Log::Error(std::string("Main: the scene does not set '") + name + "'; the game cannot start.");
    return false;
}
} // namespace

Main::Main() = default;
Main::~Main() = default;

void Main::Fields(FieldVisitor& v) {
    Field(v, "cameraSettings", followCamera.settings);
    Field(v, "deathWait", deathWait);
    Field(v, "levelComplete", levelComplete);
    Field(v, "mainCamera", mainCamera);
    Field(v, "cameraController", cameraController);
    Field(v, "inputHandler", inputHandler);
    Field(v, "cpiTestKit", cpiTestKit);
    Field(v, "systemService", systemService);
    Field(v, "soundManager", soundManager);
    Field(v, "debugText", debugText);
    Field(v, "levelIndexView", levelIndexView);
    Field(v, "enemyTemplate11", enemyTemplate11);
    Field(v, "enemyTemplate12", enemyTemplate12);
    Field(v, "moneyView", moneyView);
    Field(v, "settingsButton", settingsButton);
    Field(v, "retryButton", retryButton);
    Field(v, "speedMeter", speedMeter);
    Field(v, "mainLight", mainLight);
    Field(v, "bluredScreenRenderer", bluredScreenRenderer);
    Field(v, "errorScreen", errorScreen);
}

void Main::Start() {
    if (!StartUp()) {
        ShowErrorScreen();
        // Without a window nobody sees the screen: end the run as a failed start.
        if (Application::isHeadless()) Application::Quit(3);
    }
}

bool Main::StartUp() {
    if (!(Wired(levelComplete, "levelComplete") && Wired(mainCamera, "mainCamera") &&
          Wired(cameraController, "cameraController") && Wired(inputHandler, "inputHandler") &&
          Wired(cpiTestKit, "cpiTestKit") && Wired(systemService, "systemService") &&
          Wired(soundManager, "soundManager") && Wired(debugText, "debugText") &&
          Wired(levelIndexView, "levelIndexView") && Wired(moneyView, "moneyView") &&
          Wired(settingsButton, "settingsButton") && Wired(retryButton, "retryButton") &&
          Wired(speedMeter, "speedMeter") && Wired(mainLight, "mainLight") &&
          Wired(bluredScreenRenderer, "bluredScreenRenderer")))
        return false;

    // Frame rate from the display; an unknown rate (0) must not become a target of 0.
    const double refresh = static_cast<double>(Screen::refreshRateNumerator()) /
                           static_cast<double>(std::max(1, Screen::refreshRateDenominator()));
    const int fps = static_cast<int>(std::nearbyint(static_cast<float>(refresh)));
    Application::setTargetFrameRate(fps > 0 ? fps : 60);

    // The services first: they hold the stored A/B assignment and the records.
    abTests = std::make_unique<AbTests>();
    const std::optional<std::string> cameraOverride = TakeCameraOverride();
    systemService->soundManager = soundManager.get(); // the hub starts and advances the scene's sound manager
    systemService->ManualStart(cpiTestKit.get(), abTests->CreateEntries(), nullptr);
    systemService->OnPrevLevelButton = [this] { levelMoveRequest = -1; };
    systemService->OnNextLevelButton = [this] { levelMoveRequest = 1; };
    abTests->FetchAssigned(systemService->GetAbTestValueList());
    if (cameraOverride) ApplyCameraOverride(*cameraOverride);
    variants = Variants::Resolve(*abTests);
    if (abTests->BaseVolume > 0) soundManager->SetMasterVolume(static_cast<float>(abTests->BaseVolume));

    // The level table the A/B value names, and the physics rate it asks for.
    levelTable = LevelTable::Load(abTests->LevelTableName);
    if (!levelTable) {
        Log::Error("LevelTable (" + abTests->LevelTableName + ") not found.");
        return false;
    }
    // An unusable rate is not left to the engine's default step, at which the characters cannot keep
    // their balance: the table's default rate is used, and the table is named.
    const int physicsFps = levelTable->PhysicsFps();
    const bool rateUsable = physicsFps >= 60 && physicsFps <= 480;
    if (!rateUsable) {
        Log::Error("Invalid physicsFps: " + std::to_string(physicsFps));
        const std::string table = "LevelTables/" + abTests->LevelTableName;
        Log::Warning(Resources::FindFile(table, {".json", ""}).value_or(table) + ": physicsFps " +
                     std::to_string(physicsFps) + " is outside 60..480; playing at " +
                     std::to_string(LevelTable::DefaultPhysicsFps));
    }
    Time::setFixedDeltaTime(1.0f / static_cast<float>(rateUsable ? physicsFps : LevelTable::DefaultPhysicsFps));

    // Progress, and the items that cost nothing are given away.
    saveData = systemService->LoadUserData<SaveData>();
    bool saveNeeded = false;
    if (const std::optional<std::string> problem = saveData.ClampStoredLevelIndex()) {
        // Not a value play reaches: the record is kept as it was before the clamped one replaces it.
        const std::string key = std::string(SystemService::kSaveKey) + ".userData";
        Pelmo::HyperCasual::RecordBackup::KeepUnreadable(key, systemService->CurrentSaveData().userData);
        Log::Error(key + ": " + *problem);
        saveNeeded = true;
    }
    if (!saveData.IsUnlockedItem(SaveData::Item::LevelSelection) && levelTable->LevelSelectionPrice() == 0) {
        saveData.UnlockItem(SaveData::Item::LevelSelection);
        Log::Info("Unlock Level Selection for free.");
        saveNeeded = true;
    }
    if (!saveData.IsUnlockedItem(SaveData::Item::SpeedMeter) && levelTable->SpeedMeterPrice() == 0) {
        saveData.UnlockItem(SaveData::Item::SpeedMeter);
        Log::Info("Unlock SpeedMeter for free.");
        saveNeeded = true;
    }

    // Widgets and light.
    speedMeter->ManualStart();
    speedMeter->gameObject()->SetActive(saveData.IsUnlockedItem(SaveData::Item::SpeedMeter));
    if (variants.tiltedLight) mainLight->transform()->setLocalRotation(Quaternion::Euler(45, -60, 0));
    moneyView->ManualStart();
    retryButton->ManualStart(levelTable->RetryVersion());
    settingsButton->ManualStart(abTests->SettingsIconVersion);
    bluredScreenRenderer->ManualStart();

    // The character in use, the level index older installs kept on its own, and what the shop reveals.
    if (saveData.UsingMan().empty() && !levelTable->Men().empty()) {
        saveData.UnlockMan(levelTable->Men()[0].Name());
        saveNeeded = true;
    }
    const int legacyLevelIndex = SaveData::ClampedLevelIndex(PlayerPrefs::GetInt(levelIndexKey, 0));
    if (legacyLevelIndex > saveData.LevelIndex()) {
        saveData.OverrideLevelIndex(legacyLevelIndex);
        saveNeeded = true;
    }
    currentLevelIndex = saveData.LevelIndex();
    if (TryUnveilAndUnlock() || saveNeeded) SaveUserData();

    // The camera rig, the hidden debug text and the pointers, then the endless level loop.
    cameraController->ManualStart();
    debugText->gameObject()->SetActive(false);
    levelIndexView->Hide();
    pointerState = std::make_unique<Pelmo::PointerState>();
    offeredManNames.clear();
    defaultFogDensity = RenderSettings::Of(*gameObject()->scene()).fogDensity;
    StartRoutine(this, CoGameLoop());
    return true;
}

// "--ab Camera=N" picks the camera mode for a run, whether or not the camera test is the one split at its
// index; the A/B layer only takes values of split tests, so the flag is taken out before it looks.
std::optional<std::string> Main::TakeCameraOverride() {
    auto overrides = Pelmo::HyperCasual::AbTestOverrides::Get();
    std::optional<std::string> camera;
    std::erase_if(overrides, [&](const auto& o) {
        if (o.first != "Camera") return false;
        camera = o.second;
        return true;
    });
    if (camera) Pelmo::HyperCasual::AbTestOverrides::Set(std::move(overrides));
    return camera;
}

void Main::ApplyCameraOverride(const std::string& value) {
    int version = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), version);
    if (ec != std::errc() || end != value.data() + value.size()) {
        Log::Error("--ab Camera=" + value + ": not a camera version; ignored");
        return;
    }
    abTests->CameraVersion = version;
    Log::Info("Camera version for this run: " + value);
}

int Main::CameraVersion() const {
    const int tableVersion = levelTable ? levelTable->CameraVersion() : -1;
    return tableVersion >= 0 ? tableVersion : (abTests ? abTests->CameraVersion : 0);
}

void Main::UpdateCamera(float deltaTime) {
    if (level && levelObject && cameraController)
        followCamera.Update(CameraVersion(), deltaTime, *level, *cameraController.get());
}

void Main::FixedUpdate() {
    if (OverlayShown()) {
        overlayScene->ManualFixedUpdate(Time::fixedDeltaTime());
        return;
    }
    if (!levelObject || !levelObject->activeInHierarchy()) return;
    const float deltaTime = Time::fixedDeltaTime();
    level->ManualFixedUpdate(deltaTime, *pointerState, levelTable->EnemySpeedControlFactor());
    speedMeter->ManualFixedUpdate(deltaTime, level->Player().centerVelocity.magnitude());
    UpdateCamera(deltaTime);
    cameraController->ManualFixedUpdate(deltaTime);
    PhysicsScene::Of(gameObject()->scene()).Simulate(deltaTime);
}

void Main::Update() {
    if (!pointerState) return;
    pointerState->UpdatePositions(*inputHandler.get());
    if (OverlayShown()) {
        overlayScene->ManualUpdate(Time::deltaTime(), systemService->RewardedReady(), *pointerState,
                                   *systemService.get(), saveData, *levelTable);
        return;
    }
    if (!levelObject || !levelObject->activeInHierarchy()) return;
    const float deltaTime = Time::deltaTime();
    moneyView->ManualUpdate(deltaTime);
    retryButton->ManualUpdate(deltaTime, pointerState->AnyDown(), level->Player().centerVelocity);
    speedMeter->ManualUpdate(deltaTime, retryButton->Visible());
    level->ManualUpdate(deltaTime, mainCamera.get());
    cameraController->ManualUpdate();
}

void Main::LateUpdate() {
    if (inputHandler) inputHandler->ManualLateUpdate();
}

void Main::OnPointerDown(PointerEventData& eventData) {
    if (pointerState) pointerState->OnDown(eventData.pointerId, eventData.position);
}

void Main::OnPointerUp(PointerEventData& eventData) {
    if (pointerState) pointerState->OnUp(eventData.pointerId);
}

bool Main::MoneyViewHidden() const { return !moneyView->Visible(); }
void Main::ShowMoney(double money) { moneyView->Show(money); }
void Main::SetMoneyDelta(double delta) { moneyView->SetDelta(delta); }
void Main::SetSettingsBadge(bool visible) {
    if (visible)
        settingsButton->ShowBudge();
    else
        settingsButton->HideBudge();
}
void Main::LoadRewarded() { systemService->LoadRewarded(); }

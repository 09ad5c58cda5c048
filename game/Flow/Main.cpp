#include "game/Flow/Main.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "framework/camera/PhysicCameraController.h"
#include "framework/input/FullScreenInputHandler.h"
#include "framework/services/SystemService.h"
#include "framework/services/abtest/AbTestOverrides.h"
#include "framework/services/analytics/CpiTestKit.h"
#include "framework/sound/SoundManager.h"
#include "framework/ui/LevelComplete.h"
#include "game/Level/Level.h"
#include "game/Ui/LevelIndexView.h"
#include "game/Ui/MoneyView.h"
#include "game/Ui/RetryButton.h"
#include "game/Ui/SettingsButton.h"
#include "game/Ui/SpeedMeter.h"

using namespace engine;
using Pelmo::HyperCasual::SystemService;

HP_REGISTER_COMPONENT(Main);

namespace {
constexpr float kLargestFloat = std::numeric_limits<float>::max();
constexpr int kLoadAttempts = 3;

// Each of these must be wired in the scene; start-up names the first one missing.
template <class R> bool Wired(const R& ref, const char* name) {
    if (ref) return true;
    Log::Error(std::string("Main: the scene does not set '") + name + "'; the game cannot start.");
    return false;
}
} // namespace

void Main::CameraSettings::Fields(FieldVisitor& v) {
    Field(v, "sideView", sideView);
    Field(v, "viewRadiusSideMultiplier", viewRadiusSideMultiplier);
    Field(v, "viewRadius", viewRadius);
    Field(v, "deathViewRadiusFactor", deathViewRadiusFactor);
    Field(v, "cameraAngleX", cameraAngleX);
    Field(v, "deathCameraAngleX", deathCameraAngleX);
    Field(v, "positionSmoothing", positionSmoothing);
    Field(v, "viewSmoothing5", viewSmoothing5);
    Field(v, "moveForwardBlend5", moveForwardBlend5);
    Field(v, "angleXOffsetOnCollide5", angleXOffsetOnCollide5);
    Field(v, "angleXOffsetOnNearCollision5", angleXOffsetOnNearCollision5);
    Field(v, "angleXOffsetHeightFactor5", angleXOffsetHeightFactor5);
    Field(v, "angleXOffsetCenterHeight5", angleXOffsetCenterHeight5);
    Field(v, "angleXOffsetHeightFactor10", angleXOffsetHeightFactor10);
    Field(v, "forwardDistanceOnGoal10", forwardDistanceOnGoal10);
    Field(v, "angleXMax10", angleXMax10);
    Field(v, "proximityColliderRadius20", proximityColliderRadius20);
    Field(v, "proximityAvoidance20", proximityAvoidance20);
    Field(v, "angleXOffsetOnCollide20", angleXOffsetOnCollide20);
    Field(v, "angleXOffsetOnNearCollision20", angleXOffsetOnNearCollision20);
    Field(v, "velocityRadiusFactorBase28", velocityRadiusFactorBase28);
    Field(v, "velocityRadiusFactor28", velocityRadiusFactor28);
    Field(v, "radiusSmoothing28", radiusSmoothing28);
}

Main::Main() = default;
Main::~Main() = default;

void Main::Fields(FieldVisitor& v) {
    Field(v, "cameraSettings", cameraSettings);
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
          Wired(speedMeter, "speedMeter") && Wired(mainLight, "mainLight")))
        return false;

    // 1. Frame rate from the display; an unknown rate (0) must not become a target of 0.
    const double refresh = static_cast<double>(Screen::refreshRateNumerator()) /
                           static_cast<double>(std::max(1, Screen::refreshRateDenominator()));
    const int fps = static_cast<int>(std::nearbyint(static_cast<float>(refresh)));
    Application::setTargetFrameRate(fps > 0 ? fps : 60);

    // 2.-5. Services and the A/B values.
    abTests = std::make_unique<AbTests>();
    const std::optional<std::string> cameraOverride = TakeCameraOverride();
    systemService->soundManager = soundManager.get(); // the hub starts and advances the scene's sound manager
    systemService->ManualStart(cpiTestKit.get(), abTests->CreateEntries(), nullptr);
    systemService->OnPrevLevelButton = [this] { levelMoveRequest = -1; };
    systemService->OnNextLevelButton = [this] { levelMoveRequest = 1; };
    abTests->FetchAssigned(systemService->GetAbTestValueList());
    if (cameraOverride) ApplyCameraOverride(*cameraOverride);
    if (abTests->BaseVolume > 0) soundManager->SetMasterVolume(static_cast<float>(abTests->BaseVolume));

    // 6.-7. The level table and the physics rate.
    levelTable = LevelTable::Load(abTests->LevelTableName);
    if (!levelTable) {
        Log::Error("LevelTable (" + abTests->LevelTableName + ") not found.");
        return false;
    }
    const int physicsFps = levelTable->PhysicsFps();
    if (physicsFps >= 60 && physicsFps <= 480)
        Time::setFixedDeltaTime(1.0f / static_cast<float>(physicsFps));
    else
        Log::Error("Invalid physicsFps: " + std::to_string(physicsFps));

    // 8.-9. Progress and the items that cost nothing.
    saveData = systemService->LoadUserData<SaveData>();
    bool saveNeeded = false;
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

    // 10.-12. Widgets and light.
    speedMeter->ManualStart();
    speedMeter->gameObject()->SetActive(saveData.IsUnlockedItem(SaveData::Item::SpeedMeter));
    if (abTests->LightVersion > 30) mainLight->transform()->setLocalRotation(Quaternion::Euler(45, -60, 0));
    moneyView->ManualStart();
    retryButton->ManualStart(levelTable->RetryVersion());
    settingsButton->ManualStart(abTests->SettingsIconVersion);

    // 13.-15. The character in use, older installs' level index, shop reveals.
    if (saveData.UsingMan().empty() && !levelTable->Men().empty()) {
        saveData.UnlockMan(levelTable->Men()[0].Name());
        saveNeeded = true;
    }
    const int legacyLevelIndex = PlayerPrefs::GetInt(levelIndexKey, 0);
    if (legacyLevelIndex > saveData.LevelIndex()) {
        saveData.OverrideLevelIndex(legacyLevelIndex);
        saveNeeded = true;
    }
    currentLevelIndex = saveData.LevelIndex();
    if (TryUnveilAndUnlock() || saveNeeded) SaveUserData();

    // 16.-18.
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

Routine Main::CoGameLoop() {
    while (true) {
        co_await CoLevel();
        if (levelMissing) {
            ShowErrorScreen();
            co_return;
        }
    }
}

Routine Main::CoLevel() {
    if (!LoadLevel()) {
        levelMissing = true;
        co_return;
    }
    levelStartTime = std::chrono::system_clock::now();
    systemService->OnLevelStart(true);
    // The previous level's resources are let go over the frame boundary (its destruction takes effect).
    co_await NextFrame();

    TryShowSettingsButton();
    bool skipAdvertisement = false;
    while (true) {
        if (settingsButton->Clicked()) {
            soundManager->PlaySe("決定ボタンを押す7", -6, false, true, 1);
            TryVibrateWeak();
            settingsButton->ResetClicked();
            co_await CoShowSettings();
        }
        if (level->End()) break;
        if (retryButton->Clicked()) {
            retryButton->ResetClicked();
            levelMoveRequest = 0;
            skipAdvertisement = true;
        }
        if (levelMoveRequest) break;
        co_await NextFrame();
    }
    settingsButton->Hide();

    if (levelMoveRequest) {
        currentLevelIndex += *levelMoveRequest;
        levelMoveRequest.reset();
    } else if (level->Cleared()) {
        RenderSettings::Of(*gameObject()->scene()).fog = false;
        levelComplete->Show();
        soundManager->PlaySe("シーン切り替え2", -9, false, true, Random::Range(1.5f, 2.5f));
        TryVibrateWeak();
        GetMoney(1);
        co_await WaitForSeconds(3);
        if (currentLevelIndex == saveData.LevelIndex()) {
            cpiTestKit->OnLevelEnd(currentLevelIndex + 1 == levelTable->Count());
            saveData.IncrementLevelIndex();
            systemService->OnLevelEnd(true);
            TryUnveilAndUnlock();
            currentLevelIndex = saveData.LevelIndex();
        } else {
            const int old = currentLevelIndex++;
            if (old < saveData.LevelIndex())
                systemService->OnPastLevelEnd(true);
            else
                Log::Error("current level index > saveData.LevelIndex.");
        }
    } else if (level->Player().crashed) {
        co_await WaitForSeconds(deathWait);
        ReportFailure();
    } else {
        ReportFailure();
    }

    if (skipAdvertisement) {
        SaveUserData();
        co_return;
    }
    co_await systemService->CoTryShowInterstitial(60, std::nullopt);
    if (systemService->LastInterstitialShown) GetMoney(levelTable->InterstitialValue());
    if (!levelTable->OfferSceneName().empty() && settingsButton->BudgeVisible()) co_await CoOffer();
    SaveUserData();
}

// A failed level keeps its index: the same level is played again.
void Main::ReportFailure() {
    if (currentLevelIndex == saveData.LevelIndex())
        systemService->OnLevelFail(true);
    else
        systemService->OnPastLevelFail(true);
}

void Main::SaveUserData() { systemService->SaveUserData(saveData); }

void Main::DestroyLevel() {
    if (!levelObject) return;
    level->DisposeAsyncModelProcessor();
    // Destruction takes effect at the end of the frame; deactivated, the old level is not found again.
    levelObject->SetActive(false);
    Destroy(levelObject.get());
    levelObject.reset();
    level = nullptr;
    levelBinding.reset();
}

MainLevel* Main::BindLevel(GameObject* go) {
    if (MainLevel* own = go->GetComponent<MainLevel>()) return own;
    if (Level* course = go->GetComponent<Level>()) {
        levelBinding = std::make_unique<MainLevelBinding>(course);
        return levelBinding.get();
    }
    return nullptr;
}

bool Main::LoadLevel() {
    levelComplete->Hide();
    retryButton->Hide();
    DestroyLevel();

    // A level placed under Main in the scene (while designing one) is played instead of the table's.
    for (Transform* child : transform()->children()) {
        GameObject* go = child->gameObject();
        if (!go->activeInHierarchy() || go->isDestroying()) continue;
        if (MainLevel* placed = BindLevel(go)) {
            Log::Warning("シーンに置いてあるレベルを使います。Resourcesからロードしません。");
            level = placed;
            levelObject = go;
            break;
        }
    }
    for (int attempt = 0; !levelObject && attempt < kLoadAttempts; ++attempt) {
        GameObject* go = levelTable->InstantiateLevel(levelTable->LoadTemplate(currentLevelIndex), transform());
        MainLevel* candidate = go ? BindLevel(go) : nullptr;
        if (candidate) {
            level = candidate;
            levelObject = go;
            Log::Info("Load Level: " + std::to_string(currentLevelIndex) + " " + go->name());
            break;
        }
        if (go) {
            Log::Error(levelTable->LevelPath(currentLevelIndex) + ": the level template has no level component");
            go->SetActive(false);
            Destroy(go);
        }
        Log::Error("LevelLoadFailure: " + std::to_string(currentLevelIndex));
        if (currentLevelIndex == saveData.LevelIndex()) {
            saveData.IncrementLevelIndex();
            SaveUserData();
        }
        ++currentLevelIndex;
    }
    if (!levelObject) return false;

    // The rival: which holder, and which character it runs with.
    std::string enemyTemplatePath;
    std::string enemyManName;
    if (!level->NoEnemy()) {
        if (abTests->EnemyVersion >= 12) {
            enemyTemplatePath = enemyTemplate12;
            if (currentLevelIndex >= 1) enemyManName = SelectEnemyMan().value_or("");
        } else if (abTests->EnemyVersion == 11) {
            enemyTemplatePath = enemyTemplate11;
            if (currentLevelIndex >= 4) enemyManName = SelectEnemyMan().value_or("");
        }
    }
    GameObject* enemyTemplate = nullptr;
    if (!enemyTemplatePath.empty()) {
        try {
            enemyTemplate = Resources::LoadTemplate(enemyTemplatePath);
        } catch (const ResourceError& e) { Log::Exception(e, "Main.LoadLevel"); }
    }
    level->ManualStart(soundManager.get(), saveData.UsingMan(), saveData.GetUsingManColor(),
                       abTests->DeathConditionVersion, abTests->LevelCompleteVersion, enemyTemplate, enemyManName,
                       abTests->EnemyVersion, abTests->SoundVersion, systemService->Vibrator(),
                       abTests->VibrationVersion);

    RenderSettings& render = RenderSettings::Of(*gameObject()->scene());
    const float fog = level->FogDensity() == defaultFogDensity ? defaultFogDensity : level->FogDensity();
    render.fogDensity = fog;
    render.fog = fog > 0;

    cpiTestKit->OnLevelStart();
    TryShowLevelIndex();
    if (levelTable->SettingsVersion() <= 19) TryShowSettingsBudge0();
    if (!moneyView->Visible() && levelTable->MoneyVisible() && saveData.Money() >= 1) moneyView->Show(saveData.Money());
    speedMeter->ResetSmoothing(level->Player().centerVelocity.magnitude());
    UpdateCamera(kLargestFloat);
    cameraController->Converge();
    pointerState->ResetDownPointers();
    return true;
}

std::optional<std::string> Main::SelectEnemyMan() {
    int unlocked = 0;
    for (const LevelTable::Man& man : levelTable->Men()) {
        if (saveData.IsUnlockedMan(man.Name()))
            ++unlocked;
        else if (levelTable->CanBuy(man.Price(), saveData, 1))
            return man.Name();
    }
    const int r = Random::Range(0, unlocked);
    const auto& men = levelTable->Men();
    if (r < static_cast<int>(men.size()) && saveData.IsUnlockedMan(men[static_cast<size_t>(r)].Name()))
        return men[static_cast<size_t>(r)].Name();
    return std::nullopt;
}

double Main::GetMoney(double multiplier) {
    return Progression::GetMoney(*levelTable, saveData, currentLevelIndex, multiplier, *this);
}

bool Main::TryUnveilAndUnlock() { return Progression::TryUnveilAndUnlock(*levelTable, saveData, *this); }

void Main::TryShowLevelIndex() {
    if (abTests->LevelIndexViewVersion == 7 && saveData.LevelIndex() > 0)
        levelIndexView->Show(saveData.LevelIndex() + 1);
    else
        levelIndexView->Hide();
}

void Main::TryShowSettingsButton() {
    int unlocked = 0;
    bool buyable = false;
    for (const LevelTable::Man& man : levelTable->Men()) {
        if (saveData.IsUnlockedMan(man.Name()))
            ++unlocked;
        else if (levelTable->CanBuy(man.Price(), saveData, 1))
            buyable = true;
    }
    const bool show = unlocked >= 2 || buyable || saveData.HasAnyUnveiledItem() ||
                      (systemService->HasVibrator() && abTests->VibrationVersion > 23) ||
                      (saveData.IsUnlockedItem(SaveData::Item::LevelSelection) && saveData.LevelIndex() > 0);
    if (show)
        settingsButton->Show();
    else
        settingsButton->Hide();
    if (firstFrame) {
        firstFrame = false;
        if (levelTable->HasBuyableItem(saveData)) settingsButton->ShowBudge();
    }
}

void Main::TryShowSettingsBudge0() {
    if (levelTable->HasBuyableItem(saveData))
        settingsButton->ShowBudge();
    else
        settingsButton->HideBudge();
}

void Main::TryVibrateWeak() {
    if (abTests->VibrationVersion > 23) systemService->VibrateWeak();
}

// The shop, settings and offer screens run in an overlay scene of their own. This build ships no overlay
// scene, so loading always ends without one and the screens stay closed while play goes on.
Routine Main::CoLoadOverlayScene() { co_return; }

Routine Main::CoShowSettings() {
    co_await CoLoadOverlayScene();
    // No overlay scene: the screen silently does not open.
}

Routine Main::CoOffer() {
    co_await CoLoadOverlayScene();
    Log::Error("loading OverlayScene failed.");
}

std::optional<std::string> Main::SelectManOffered() const {
    const auto& men = saveData.Men();
    for (auto it = men.rbegin(); it != men.rend(); ++it)
        if (!it->Unlocked()) return it->Name();
    return std::nullopt;
}

void Main::ShowErrorScreen() {
    if (errorScreen) errorScreen->SetActive(true);
    Log::Error("No level could be loaded; the game shows its error screen.");
}

void Main::FixedUpdate() {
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

// Main's level loop: loads the level the record points at, waits for its end, turns the outcome into level
// events, money and the next index, and between levels offers an interstitial and the new-character offer.
#include <limits>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "framework/camera/PhysicCameraController.h"
#include "framework/services/SystemService.h"
#include "framework/services/analytics/CpiTestKit.h"
#include "framework/sound/SoundManager.h"
#include "framework/ui/LevelComplete.h"
#include "game/Flow/Main.h"
#include "game/Level/Level.h"
#include "game/Men/ManChoice.h"
#include "game/Ui/LevelIndexView.h"
#include "game/Ui/MoneyView.h"
#include "game/Ui/RetryButton.h"
#include "game/Ui/SettingsButton.h"
#include "game/Ui/SpeedMeter.h"

using namespace engine;

namespace {
// Passed to UpdateCamera as the time step, so that the smoothing fractions clamp to 1.
constexpr float kLargestFloat = std::numeric_limits<float>::max();
// How many table levels one LoadLevel call tries before it gives up.
constexpr int kLoadAttempts = 3;
} // namespace

// CoLevel has no result to return, so it signals through levelMissing that nothing could be
// loaded. Only then does the loop end; otherwise each pass plays one level.
Routine Main::CoGameLoop() {
    while (true) {
        co_await CoLevel();
        if (levelMissing) {
            Log::Error("No level could be loaded; the game shows its error screen.");
            ShowErrorScreen();
            co_return;
        }
    }
}

// Plays one level from loading to saving. It ends by leaving currentLevelIndex at the level to
// play next, which the following pass loads.
Routine Main::CoLevel() {
    if (!LoadLevel()) {
        levelMissing = true;
        co_return;
    }
    levelStartTime = std::chrono::system_clock::now();
    systemService->OnLevelStart(true);
    // The previous level is destroyed at the end of this frame; then what only it used is let go.
    const auto unload = Resources::UnloadUnusedAssets();
    while (!unload->done) co_await NextFrame();
    if (unload->released > 0) Log::Info("Resources: released " + std::to_string(unload->released) + " unused");

    TryShowSettingsButton();
    bool skipAdvertisement = false;
    while (true) {
        // Handled before the test for the level's end: while the settings are open this coroutine
        // waits in CoShowSettings, and the end is noticed only afterwards.
        if (settingsButton->Clicked()) {
            soundManager->PlaySe("決定ボタンを押す7", -6, false, true, 1);
            TryVibrateWeak();
            settingsButton->ResetClicked();
            co_await CoShowSettings();
        }
        if (level->End()) break;
        // A retry is a request to move by 0 levels, so the test below leaves the loop in the same
        // pass. If the level ended in this frame, the break above comes first and the click is not
        // handled here.
        if (retryButton->Clicked()) {
            retryButton->ResetClicked();
            levelMoveRequest = 0;
            skipAdvertisement = true;
        }
        // This tests whether a request is present, not its value: a request of 0 counts, an empty
        // one does not.
        if (levelMoveRequest) break;
        co_await NextFrame();
    }
    settingsButton->Hide();

    // A request comes before the outcome: even a cleared level then reports no level event and
    // earns no clearing money.
    if (levelMoveRequest) {
        // The sum is made in 64 bits, so a large request cannot overflow int before the clamp.
        currentLevelIndex = SaveData::ClampedLevelIndex(static_cast<int64_t>(currentLevelIndex) + *levelMoveRequest);
        levelMoveRequest.reset();
    } else if (level->Cleared()) {
        // Only switched off for the completion screen; StartLevel sets the fog again for the next
        // level.
        RenderSettings::Of(*gameObject()->scene()).fog = false;
        levelComplete->Show();
        soundManager->PlaySe("シーン切り替え2", -9, false, true, Random::Range(1.5f, 2.5f));
        TryVibrateWeak();
        // Paid while currentLevelIndex still names the cleared level, because the amount is worked
        // out from that index.
        GetMoney(1);
        co_await WaitForSeconds(3);
        // Only clearing the level the record points at advances the record. With the record at 7,
        // clearing 7 moves it on, while clearing 3 reports a past level and just continues from 3.
        if (currentLevelIndex == saveData.LevelIndex()) {
            // Read before the index advances: with 50 levels the last has index 49, and 49 + 1
            // equals the count.
            cpiTestKit->OnLevelEnd(currentLevelIndex + 1 == levelTable->Count());
            saveData.IncrementLevelIndex();
            systemService->OnLevelEnd(true);
            // Runs after the increment, so the unlocking works on the advanced record.
            // currentLevelIndex is then copied from the record.
            TryUnveilAndUnlock();
            currentLevelIndex = saveData.LevelIndex();
        } else {
            const int old = currentLevelIndex;
            currentLevelIndex = SaveData::NextLevelIndex(currentLevelIndex);
            if (old < saveData.LevelIndex())
                systemService->OnPastLevelEnd(true);
            else
                Log::Error("current level index > saveData.LevelIndex.");
        }
    } else if (level->Player().crashed) {
        // After a crash the failure is reported only once deathWait has passed; other failures are
        // reported at once.
        co_await WaitForSeconds(deathWait);
        ReportFailure();
    } else {
        ReportFailure();
    }

    // A retry saves and returns before the interstitial and the offer. Other level moves do go
    // through them.
    if (skipAdvertisement) {
        SaveUserData();
        co_return;
    }
    co_await systemService->CoTryShowInterstitial(60, std::nullopt);
    // InterstitialValue serves as the multiplier, and nothing is paid when no interstitial was
    // shown.
    if (systemService->LastInterstitialShown) GetMoney(levelTable->InterstitialValue());
    if (!levelTable->OfferSceneName().empty() && settingsButton->BudgeVisible()) co_await CoOffer();
    SaveUserData();
}

// A failed level keeps its index: the same level is played again.
void Main::ReportFailure() {
    // The record's own level and a replayed one are reported as different events.
    if (currentLevelIndex == saveData.LevelIndex())
        systemService->OnLevelFail(true);
    else
        systemService->OnPastLevelFail(true);
}

void Main::SaveUserData() { systemService->SaveUserData(saveData); }

// Can be called with no level loaded. The order matters: the model processor is disposed of while
// level is still valid, and levelBinding goes last because level may point into it.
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

// A MainLevel on the object is used directly; a plain Level is wrapped in an adapter. levelBinding
// owns that adapter, so the returned pointer is valid only until the next binding or DestroyLevel.
// With neither component the result is null.
MainLevel* Main::BindLevel(GameObject* go) {
    if (MainLevel* own = go->GetComponent<MainLevel>()) return own;
    if (Level* course = go->GetComponent<Level>()) {
        levelBinding = std::make_unique<MainLevelBinding>(course);
        return levelBinding.get();
    }
    return nullptr;
}

// Leaves level and levelObject set and started when it returns true. False means that no character
// loads, the placed level did not start, or all attempts failed.
bool Main::LoadLevel() {
    levelComplete->Hide();
    retryButton->Hide();
    DestroyLevel();

    // A level placed under Main in the scene (while designing one) is played instead of the table's.
    for (Transform* child : transform()->children()) {
        GameObject* go = child->gameObject();
        // The level just dropped by DestroyLevel remains a child until the frame ends; without
        // this test it would be picked up again as a placed level.
        if (!go->activeInHierarchy() || go->isDestroying()) continue;
        if (MainLevel* placed = BindLevel(go)) {
            Log::Warning("シーンに置いてあるレベルを使います。Resourcesからロードしません。");
            level = placed;
            levelObject = go;
            break;
        }
    }
    // Without a character that loads nothing can be played, whichever the level.
    const bool forced = !ManChoice::Override().empty();
    const std::optional<std::string> manName =
        characters.Playable(ManChoice::ForPlayer(saveData.UsingMan()), forced ? "--man" : "usingMan", *levelTable);
    if (!manName) return false;
    // A placed level gets one try and no fallback to the table: if it does not start, CoLevel
    // takes it as no level at all.
    if (levelObject) return StartLevel(*manName);
    for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
        if (TryLoadLevelAt(currentLevelIndex, *manName)) return true;
        Log::Error("LevelLoadFailure: " + std::to_string(currentLevelIndex));
        // When the broken level is the one the record waits at, the record moves on and is saved,
        // so the next start does not stop there again. For a replayed level only currentLevelIndex
        // moves.
        if (currentLevelIndex == saveData.LevelIndex()) {
            saveData.IncrementLevelIndex();
            SaveUserData();
        }
        currentLevelIndex = SaveData::NextLevelIndex(currentLevelIndex);
    }
    return false;
}

// A level that could not be used is reported once with its file; later passes over it skip it unloaded.
bool Main::TryLoadLevelAt(int index, const std::string& manName) {
    const std::string path = levelTable->LevelPath(index);
    // Checked before anything is instantiated, so a known bad level costs an attempt but no
    // loading and no second message.
    if (unusableLevels.count(path)) return false;
    GameObject* go = levelTable->InstantiateLevel(levelTable->LoadTemplate(index), transform());
    MainLevel* candidate = go ? BindLevel(go) : nullptr;
    if (!candidate) {
        if (go) {
            Log::Error(path + ": the level template has no level component");
            go->SetActive(false);
            Destroy(go);
        }
        return false;
    }
    // Set before StartLevel, which works on these members and, through UpdateCamera, needs both.
    level = candidate;
    levelObject = go;
    Log::Info("Load Level: " + std::to_string(index) + " " + go->name());
    if (StartLevel(manName)) return true;
    HP_ASSERT(!level->UnusableReason().empty(), "a level that did not start says why");
    const std::string file = Resources::FindFile(path, {".json", ""}).value_or(path);
    // The reason is read from the level itself, so this has to come before DestroyLevel clears the
    // pointer.
    Log::Error(file + ": " + level->UnusableReason() + "; the level is skipped");
    unusableLevels.insert(path);
    DestroyLevel();
    return false;
}

// Picks the rival, starts the level and, only if the level accepts, sets up fog, displays and
// camera. On false the level is still bound, and TryLoadLevelAt removes it.
bool Main::StartLevel(const std::string& manName) {
    // The rival: which holder, and which character it runs with.
    std::string enemyTemplatePath;
    std::string enemyManName;
    // A rivalHolder of 0 means no rival, 12 takes the second template, and any other value the
    // first. Below rivalChoiceFromLevel the rival's character name stays empty.
    if (!level->NoEnemy() && variants.rivalHolder != 0) {
        enemyTemplatePath = variants.rivalHolder == 12 ? enemyTemplate12 : enemyTemplate11;
        if (currentLevelIndex >= variants.rivalChoiceFromLevel) enemyManName = SelectEnemyMan().value_or("");
    }
    // Clearing the name drops only the character; the holder template is still loaded and passed
    // on.
    if (!enemyManName.empty() && !characters.Usable(enemyManName, "the rival's character")) enemyManName.clear();
    // Stays null when there is no rival or its template raises a ResourceError; that error is
    // logged and the level starts anyway.
    GameObject* enemyTemplate = nullptr;
    if (!enemyTemplatePath.empty()) {
        try {
            enemyTemplate = Resources::LoadTemplate(enemyTemplatePath);
        } catch (const ResourceError& e) { Log::Exception(e, "Main.LoadLevel"); }
    }
    // A character forced from the command line plays without its stored colour.
    const bool forced = !ManChoice::Override().empty();
    level->ManualStart(soundManager.get(), manName, forced ? std::nullopt : saveData.GetManColor(manName),
                       abTests->DeathConditionVersion, abTests->LevelCompleteVersion, enemyTemplate, enemyManName,
                       abTests->EnemyVersion, abTests->SoundVersion, systemService->Vibrator(),
                       abTests->VibrationVersion);
    if (!level->UnusableReason().empty()) return false;

    RenderSettings& render = RenderSettings::Of(*gameObject()->scene());
    const float fog = level->FogDensity() == defaultFogDensity ? defaultFogDensity : level->FogDensity();
    render.fogDensity = fog;
    // A density of 0 turns the fog off altogether.
    render.fog = fog > 0;

    cpiTestKit->OnLevelStart();
    TryShowLevelIndex();
    if (levelTable->SettingsVersion() <= 19) TryShowSettingsBudge0();
    if (!moneyView->Visible() && levelTable->MoneyVisible() && saveData.Money() >= 1) moneyView->Show(saveData.Money());
    speedMeter->ResetSmoothing(level->Player().centerVelocity.magnitude());
    // With positive smoothing settings the huge step makes the smoothed position and direction
    // land on their targets, so the camera does not glide over from the previous level. It follows
    // ManualStart because it reads the player, and precedes Converge, which settles the rig on the
    // fit just given.
    UpdateCamera(kLargestFloat);
    cameraController->Converge();
    pointerState->ResetDownPointers();
    return true;
}

// The first character in table order that is still locked but affordable is returned at once, so
// the random choice is reached only when there is none. An empty result makes StartLevel pass an
// empty name.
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

// The cause has been logged where it was found: a start-up failure names its own, a loop without a playable
// level says so.
void Main::ShowErrorScreen() {
    // Without an error screen in the scene nothing is shown, and the loop still ends.
    if (errorScreen) errorScreen->SetActive(true);
}

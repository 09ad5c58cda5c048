// Main's overlay flows: the settings and shop screen the settings button opens, and the new-character offer
// after a cleared level, each shown in the overlay scene above the frozen game.
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "framework/render/BluredScreenRenderer.h"
#include "framework/services/SystemService.h"
#include "game/Flow/Main.h"
#include "game/Overlay/OverlayScene.h"
#include "game/Ui/MoneyView.h"
#include "game/Ui/SettingsButton.h"
#include "game/Ui/SpeedMeter.h"

using namespace engine;

namespace {
const char* const kOverlaySceneName = "OverlayScene";

// The heads-up display's own canvas, the topmost one above the settings button: it would otherwise be drawn
// over the screen (the level banner, the buttons, the money).
Canvas* HudCanvas(const SettingsButton* settingsButton) {
    // Climbs from the button towards the root and overwrites the result at each canvas, so the
    // last one met, the outermost, wins. Without a button, or without a canvas above it, the
    // result is null and callers skip the step.
    Canvas* root = nullptr;
    for (Transform* t = settingsButton ? settingsButton->transform() : nullptr; t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}
} // namespace

OverlayScene* Main::GetOverlayScene() const { return overlayScene.get(); }

// The scene stays loaded after a screen closes, so the handle alone does not tell; it is the
// contents, removed by DestroyContents, that mark a screen as open.
bool Main::OverlayShown() const { return overlayScene && overlayScene->HasContents(); }

Routine Main::CoLoadOverlayScene() {
    // A loaded scene is kept and used again, so later calls finish here at once. Callers must test
    // the handle after awaiting, because a load can fail.
    if (overlayScene) co_return;
    MultiPhysicsScene::LoadResult<OverlayScene> result;
    co_await MultiPhysicsScene::CoLoad<OverlayScene>(kOverlaySceneName, result);
    overlayScene = result.value;
}

template <class T> T* Main::LoadContents(const std::string& path) {
    // Looked up before loading, so that an absent screen ends quietly here instead of reaching the
    // error lines below.
    if (!Resources::FindFile(path, {".json", ""})) return nullptr;
    try {
        GameObject* root = Resources::LoadTemplate(path);
        if (T* contents = root->GetComponent<T>()) return contents;
        Log::Error(path + ": the screen template has no screen component on its root; the screen is skipped.");
    } catch (const ResourceError& e) { Log::Error(e.what()); }
    return nullptr;
}

void Main::HideGameView() {
    settingsButton->Hide();
    mainCamera->setEnabled(false);
    if (Canvas* hud = HudCanvas(settingsButton.get())) hud->setEnabled(false);
}

// Undoes both HideGameView and the light switched off in CoEnterOverlay, and makes the game's own
// scene the active one again.
void Main::RestoreGameView() {
    settingsButton->Show();
    mainCamera->setEnabled(true);
    SceneManager::SetActiveScene(gameObject()->scene());
    mainLight->setEnabled(true);
    if (Canvas* hud = HudCanvas(settingsButton.get())) hud->setEnabled(true);
}

Routine Main::CoEnterOverlay(float physicsTimeScale) {
    // The backdrop is rendered from the main camera, so this must finish before HideGameView
    // switches that camera off.
    co_await bluredScreenRenderer->CoRender(mainCamera.get());
    HideGameView();
    overlayScene->Show(true);
    mainLight->setEnabled(false);
    overlayScene->SetPhysicsTimeScale(physicsTimeScale);
}

Routine Main::CoShowOverlay(OverlayContents& contents) {
    // Read before the wait, so the screen is told the badge's state as it was on opening.
    const bool budgeVisible = settingsButton->BudgeVisible();
    co_await overlayScene->CoShow(&contents, bluredScreenRenderer->Result(), saveData, *levelTable,
                                  *systemService.get(), currentLevelIndex, budgeVisible);
    RestoreGameView();
}

bool Main::VibrationSupported() const { return systemService->HasVibrator() && variants.vibration; }

Routine Main::CoShowSettings() {
    co_await CoLoadOverlayScene();
    if (!overlayScene) co_return;
    SettingsScene* source = LoadContents<SettingsScene>("SettingsScenes/" + levelTable->SettingsSceneName());
    // The early exits all come before CoEnterOverlay, while the game view is still up. Once that
    // has run, only CoShowOverlay brings the view back, so a return between the two would leave
    // the game hidden.
    if (!source) co_return;
    co_await CoEnterOverlay(levelTable->SettingsPhysicsTimeScale());
    auto* contents = Instantiate(source, overlayScene->transform());
    contents->ManualStart(VibrationSupported(), systemService->VibrationEnabled());
    // The screen object outlives its closing: the choices are read from it below, and
    // DestroyContents has to come last. A level choice becomes a relative move, so picking index 7
    // while on 4 requests +3.
    co_await CoShowOverlay(*contents);

    // What the player did there.
    if (contents->SelectedLevelIndex() != currentLevelIndex)
        levelMoveRequest = contents->SelectedLevelIndex() - currentLevelIndex;
    const std::string selected = contents->SelectedManName();
    if (!selected.empty()) {
        saveData.UseMan(selected);
        SaveUserData();
        if (level) level->ChangeMan(selected, saveData.GetManColor(selected));
    }
    // A picked character has been saved above; this write covers the other changes the screen made
    // to the save data it was given.
    if (contents->SaveDataDirty()) SaveUserData();
    // Runs even when no new character was picked, since the colour of the one in use may have
    // changed.
    if (level) level->SetPlayerColor(saveData.GetUsingManColor());
    if (levelTable->MoneyVisible()) moneyView->Show(saveData.Money());
    // From version 20 on, opening the screen clears the badge, which Progression raises when
    // something new appears; below that a rule decides again.
    if (levelTable->SettingsVersion() >= 20)
        settingsButton->HideBudge();
    else
        TryShowSettingsBudge0();
    if (saveData.IsUnlockedItem(SaveData::Item::SpeedMeter)) speedMeter->gameObject()->SetActive(true);
    overlayScene->DestroyContents();
}

Routine Main::CoOffer() {
    co_await CoLoadOverlayScene();
    const std::optional<std::string> offered = SelectManOffered();
    if (!overlayScene) {
        Log::Error("loading OverlayScene failed.");
        co_return;
    }
    if (!offered || offered->empty()) co_return;
    const std::string name = *offered;
    // From version 22 on, a character is offered at most once per run. The name is noted before
    // the template checks, so an offer that fails there counts as made.
    if (levelTable->OfferVersion() > 21) {
        if (offeredManNames.count(name)) co_return;
        offeredManNames.insert(name);
    }
    OfferScene* source = LoadContents<OfferScene>("OfferScenes/" + levelTable->OfferSceneName());
    if (!source) co_return;
    // A character the table sells but this build has no figure for cannot be shown or played.
    if (!Resources::FindFile("Men/" + name, {".json", ""})) {
        // insert reports whether the name was new, so the error is logged only the first time.
        if (unavailableOfferedMen.insert(name).second)
            Log::Error("Offer of " + name + " skipped: there is no character template \"Men/" + name + "\".");
        co_return;
    }
    co_await CoEnterOverlay(1);
    auto* contents = Instantiate(source, overlayScene->transform());
    contents->ManualStart(name, VibrationSupported(), systemService->VibrationEnabled());
    Log::Info("Offer shown: " + name);
    co_await CoShowOverlay(*contents);

    // A declined offer changes neither the character nor the badge.
    if (contents->Accepted()) {
        Log::Info("Bought Man: " + name);
        saveData.UseMan(name);
        SaveUserData();
        if (level) level->ChangeMan(name, saveData.GetManColor(name));
        settingsButton->HideBudge();
    }
    if (levelTable->MoneyVisible()) moneyView->Show(saveData.Money());
    overlayScene->DestroyContents();
}

// UnveilMan appends, so walking backwards finds the latest unveiled character that is still
// locked. With A unlocked and B and C locked it gives C, and B once C is unlocked.
std::optional<std::string> Main::SelectManOffered() const {
    const auto& men = saveData.Men();
    for (auto it = men.rbegin(); it != men.rend(); ++it)
        if (!it->Unlocked()) return it->Name();
    return std::nullopt;
}

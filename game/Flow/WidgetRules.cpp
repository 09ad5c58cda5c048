// When the widgets of the game screen show: the level number, the settings button and its badge, and the
// weak vibration that accompanies a button.
#include "framework/services/SystemService.h"
#include "game/Flow/Main.h"
#include "game/Ui/LevelIndexView.h"
#include "game/Ui/SettingsButton.h"

void Main::TryShowLevelIndex() {
    // The stored index counts from 0, so index 1 shows as level 2 and index 0 shows nothing.
    if (variants.levelIndexView && saveData.LevelIndex() > 0)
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
    // One owned character is not enough by itself: with nothing buyable and no item unveiled, the
    // button then depends on vibration or on level selection past the first level.
    const bool show = unlocked >= 2 || buyable || saveData.HasAnyUnveiledItem() ||
                      (systemService->HasVibrator() && variants.vibration) ||
                      (saveData.IsUnlockedItem(SaveData::Item::LevelSelection) && saveData.LevelIndex() > 0);
    if (show)
        settingsButton->Show();
    else
        settingsButton->Hide();
    // The flag is cleared even when nothing is buyable, so later calls leave the badge alone.
    if (firstFrame) {
        firstFrame = false;
        if (levelTable->HasBuyableItem(saveData)) settingsButton->ShowBudge();
    }
}

// Unlike the first-frame check above, this also takes the badge down when nothing is buyable.
void Main::TryShowSettingsBudge0() {
    if (levelTable->HasBuyableItem(saveData))
        settingsButton->ShowBudge();
    else
        settingsButton->HideBudge();
}

void Main::TryVibrateWeak() {
    if (variants.vibration) systemService->VibrateWeak();
}

/*
 * Moves a chosen level index between 0 and the newest index and shows it. Show supplies both
 * numbers, the button listeners then change only the chosen one, and each move ends by passing it
 * to the index view. ManualStart must run before the buttons react.
 */
#include "game/Overlay/LevelSelection.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/Ui/LevelIndexView.h"

HP_REGISTER_COMPONENT(LevelSelection);

namespace {
void SetButtonActive(engine::ComponentRef<engine::Button>& button, bool active) {
    if (button) button->gameObject()->SetActive(active);
}
} // namespace

void LevelSelection::Fields(engine::FieldVisitor& v) {
    Field(v, "levelIndexView", levelIndexView);
    Field(v, "prevButton", prevButton);
    Field(v, "nextButton", nextButton);
    Field(v, "newestButton", newestButton);
}

void LevelSelection::ManualStart() {
    // A listener number of 0 means not wired yet, so calling ManualStart again does not make one
    // press move two levels.
    if (prevButton && !prevListener) prevListener = prevButton->onClick.AddListener([this] { Prev(); });
    if (nextButton && !nextListener) nextListener = nextButton->onClick.AddListener([this] { Next(); });
    if (newestButton && !newestListener) newestListener = newestButton->onClick.AddListener([this] { Newest(); });
}

// The listeners capture this, so they must be removed before the component goes; a button that
// outlived it would call into a dead object.
void LevelSelection::OnDestroy() {
    if (prevButton && prevListener) prevButton->onClick.RemoveListener(prevListener);
    if (nextButton && nextListener) nextButton->onClick.RemoveListener(nextListener);
    if (newestButton && newestListener) newestButton->onClick.RemoveListener(newestListener);
}

void LevelSelection::Show(int currentIndex, int newestIndex_) {
    levelIndex = currentIndex;
    newestIndex = newestIndex_;
    ShowIndex();
    SetButtonActive(prevButton, true);
    SetButtonActive(nextButton, true);
    SetButtonActive(newestButton, true);
}

// Only the display is switched off; both indices keep their values until the next Show.
void LevelSelection::Hide() {
    if (levelIndexView) levelIndexView->Hide();
    SetButtonActive(prevButton, false);
    SetButtonActive(nextButton, false);
    SetButtonActive(newestButton, false);
}

void LevelSelection::UpdateButtons() {
    if (prevButton) prevButton->setInteractable(levelIndex != 0);
    if (nextButton) nextButton->setInteractable(levelIndex != newestIndex);
    // Next and newest share one condition: at level 5 with newest 5, neither has anywhere to go.
    if (newestButton) newestButton->setInteractable(levelIndex != newestIndex);
}

void LevelSelection::Prev() {
    levelIndex = std::max(0, levelIndex - 1);
    ShowIndex();
}

void LevelSelection::Next() {
    // At the newest level the index stays put: with newest 5, 4 becomes 5 and 5 remains 5.
    levelIndex = std::min(newestIndex, levelIndex + 1);
    ShowIndex();
}

void LevelSelection::Newest() {
    levelIndex = newestIndex;
    ShowIndex();
}

void LevelSelection::ShowIndex() {
    if (levelIndexView) levelIndexView->Show(levelIndex);
}

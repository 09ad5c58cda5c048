// The level picker of the shop, once the player owns it: the chosen level's number between a previous and
// a next button, and a button that jumps to the newest level reached. It never goes below the first level
// or beyond the newest.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/ui/Button.h"

class LevelIndexView;

class LevelSelection final : public engine::Component {
    HP_COMPONENT(LevelSelection)
public:
    engine::ComponentRef<LevelIndexView> levelIndexView;
    engine::ComponentRef<engine::Button> prevButton;
    engine::ComponentRef<engine::Button> nextButton;
    engine::ComponentRef<engine::Button> newestButton;

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    // Wires the three buttons.
    void ManualStart();
    void Show(int currentIndex, int newestIndex);
    void Hide();
    // Previous is usable above the first level; next and newest below the newest.
    void UpdateButtons();

    void Prev();
    void Next();
    void Newest();

    int LevelIndex() const { return levelIndex; }
    int NewestIndex() const { return newestIndex; }

private:
    void ShowIndex();

    int levelIndex = 0;
    int newestIndex = 0;
    int prevListener = 0, nextListener = 0, newestListener = 0;
};

// The money counter: the number runs smoothly toward its goal, and every change floats up from it as a
// "+N" or "-N" label that fades out. Labels are reused round-robin, so a burst of changes needs no new
// objects.
#pragma once

#include <vector>

#include "engine/scene/Reference.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

class MoneyView final : public engine::Component {
    HP_COMPONENT(MoneyView)
public:
    float speed = 4;
    float deltaStartY = 0;
    float deltaYSpeed = 50;
    float deltaFadeSpeed = 1;
    engine::ComponentRef<engine::Text> valueText;
    std::vector<engine::ComponentRef<engine::Text>> deltaValueTexts;
    std::vector<engine::ComponentRef<engine::CanvasGroup>> deltaValueCanvasGroup; // parallel to the texts

    void Fields(engine::FieldVisitor& v) override;

    void ManualStart();
    void Show(double value);
    void Hide();
    bool Visible() const;
    void SetDelta(double delta);
    void ManualUpdate(float deltaTime);

    double GoalValue() const { return goalValue; }
    double CurrentValue() const { return currentValue; }

private:
    void ClearDeltaLabels();
    double goalValue = 0;
    double currentValue = 0;
    size_t nextDeltaIndex = 0;
};

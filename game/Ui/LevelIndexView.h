// The level number at the top of the screen, drawn with digit sprites next to its label. The digits it
// has bound the largest number it can show; leading zeros are left out and the rest are centred.
#pragma once

#include <vector>

#include "engine/scene/Reference.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class LevelIndexView final : public engine::Component {
    HP_COMPONENT(LevelIndexView)
public:
    std::vector<engine::ResourceRef<engine::Sprite>> digitSprites; // 0–9
    std::vector<engine::ComponentRef<engine::Image>> digits;       // least significant first
    engine::ComponentRef<engine::Text> label;
    float digitSpacing = 4; // canvas units between shown digits

    void Fields(engine::FieldVisitor& v) override;

    // Shows levelIndex + 1.
    void Show(int levelIndex);
    void Hide();
    int Index() const { return index; }

private:
    void CentreShownDigits();
    int index = 0;
};

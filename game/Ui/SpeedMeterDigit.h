// One digit of the speed meter. Its first image shows the digit; any further images (a shadow, a lit
// segment backdrop) stay hidden.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Reference.h"
#include "engine/ui/Image.h"

class SpeedMeterDigit final : public engine::Component {
    HP_COMPONENT(SpeedMeterDigit)
public:
    std::vector<engine::ComponentRef<engine::Image>> images;
    int value = 0;

    void Fields(engine::FieldVisitor& v) override { Field(v, "images", images); }

    void ManualStart();
    void Show(const std::shared_ptr<engine::Sprite>& sprite);
    void Hide();
    bool Shown() const;
};

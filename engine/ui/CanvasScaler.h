// Sets its canvas's scale factor so the interface keeps its proportions on every screen: with
// ScaleWithScreenSize the scale is the screen-to-reference ratio of the width, the height, or a
// logarithmic blend of the two (matchWidthOrHeight 0 = width, 1 = height).
#pragma once

#include "engine/scene/Component.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class CanvasScaler final : public Component {
    HP_COMPONENT(CanvasScaler)
public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1; // ConstantPixelSize
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;

    void Fields(FieldVisitor& v) override;
    float ScaleFor(Vector2 targetSize) const;
};

} // namespace engine

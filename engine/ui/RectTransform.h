// The layout rectangle of a user-interface object inside its parent's rectangle. Anchors are fractions of
// the parent rectangle; the pivot is a fraction of this rectangle; sizeDelta and anchoredPosition are in
// canvas units (screen pixels ÷ the canvas scale factor). y grows upwards. The object's local scale scales
// the rectangle about its pivot, and the offsets of everything below it.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class Canvas;

class RectTransform final : public Component {
    HP_COMPONENT(RectTransform)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};    // size minus the anchors' span
    Vector2 anchoredPosition{0, 0}; // pivot relative to the anchors' reference point

    void Fields(FieldVisitor& v) override;

    // Offsets of the lower-left and upper-right corners from their anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void setOffsetMin(Vector2 v);
    void setOffsetMax(Vector2 v);
    // Anchors, offsets zero: fill the parent.
    void Stretch();
    void SetSizeWithCurrentAnchors(bool horizontal, float size);

    // The rectangle in target pixels (the screen for overlay canvases), origin bottom left.
    Rect pixelRect() const;
    // The rectangle in this object's local canvas units, relative to its pivot.
    Rect rect() const;
    // The root canvas above (or on) this object; nullptr when there is none.
    Canvas* canvas() const;

    // The same layout for any object: objects without a RectTransform fill their parent.
    static Rect PixelRectOf(const GameObject* go);
    // Accumulated local scale from the canvas down to `go` (x, y).
    static Vector2 ScaleOf(const GameObject* go);

    // A screen point (pixels, origin bottom left) as a point of this rectangle in its local canvas units,
    // relative to its pivot.
    Vector2 ScreenPointToLocalPoint(Vector2 screenPoint) const;
    // Moves the pivot to a local point of the parent's rectangle (relative to the parent's pivot), keeping
    // anchors and size.
    void SetLocalPosition(Vector2 localPoint);
};

} // namespace engine

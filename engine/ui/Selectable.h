// Base of widgets the pointer operates: interactable (together with the canvas groups above) and a
// colour tint on the target graphic for normal, highlighted, pressed and disabled.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    void Fields(FieldVisitor& v) {
        Field(v, "normalColor", normalColor);
        Field(v, "highlightedColor", highlightedColor);
        Field(v, "pressedColor", pressedColor);
        Field(v, "disabledColor", disabledColor);
    }
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    Selectable();
    ColorBlock colors;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override { UpdateTint(); }
    void OnDisable() override;

    bool interactable() const { return interactable_; }
    void setInteractable(bool i);
    // Interactable here and in every canvas group above.
    bool IsInteractable() const;

    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* g) { target_ = g; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    bool isPressed() const { return pressed_ && hovered_; }

protected:
    void UpdateTint();

private:
    ComponentRef<Graphic> target_;
    bool interactable_ = true;
    bool pressed_ = false, hovered_ = false;
};

} // namespace engine

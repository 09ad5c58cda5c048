/*
 * Keeps the pressed, hovered and interactable state of pointer-operated widgets and turns it into
 * a tint on the target graphic. Pointer handlers change a flag and then call UpdateTint, which
 * writes tintColor; UiDrawList multiplies that into the graphic's own colour. Button and Toggle
 * add the click, which they check against IsInteractable themselves.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Toggle.h"

namespace engine {
HP_REGISTER_COMPONENT(Button);
HP_REGISTER_COMPONENT(Toggle);

// Optional references read "-" (none) unless a template names a target.
Selectable::Selectable() { target_.path = std::string(1, '-'); }
Toggle::Toggle() { graphic_.path = std::string(1, '-'); }

void Selectable::Fields(FieldVisitor& v) {
    Field(v, "interactable", interactable_);
    Field(v, "targetGraphic", target_);
    Field(v, "colors", colors);
}

void Selectable::OnDisable() {
    // Both flags are cleared so that a press or hover from before the disable does not show when
    // the widget is enabled again.
    pressed_ = hovered_ = false;
    if (Graphic* g = targetGraphic()) g->tintColor = Color::white();
}

void Selectable::setInteractable(bool i) {
    interactable_ = i;
    UpdateTint();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::EffectOn(gameObject()).interactable; }

// An explicit target wins; otherwise the tint goes to a Graphic on the same object, if there is
// one.
Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = target_.get()) return g;
    return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr;
}

void Selectable::UpdateTint() {
    Graphic* g = targetGraphic();
    if (!g) return;
    // Disabled outranks the pointer states. Pressed needs the hover too, so a finger that slides
    // off while held shows normalColor, and pressedColor again when it returns.
    g->tintColor = !IsInteractable() ? colors.disabledColor
                   : isPressed()     ? colors.pressedColor
                   : hovered_        ? colors.highlightedColor
                                     : colors.normalColor;
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    pressed_ = true;
    UpdateTint();
}
void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    pressed_ = false;
    UpdateTint();
}
void Selectable::OnPointerEnter(PointerEventData&) {
    hovered_ = true;
    UpdateTint();
}
void Selectable::OnPointerExit(PointerEventData&) {
    hovered_ = false;
    UpdateTint();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Toggle::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    Field(v, "isOn", isOn_);
    Field(v, "graphic", graphic_);
}

// Applies the stored isOn_ to the graphic without notifying listeners.
void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

void Toggle::setGraphic(Graphic* g) {
    graphic_ = g;
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic_.get()) g->setEnabled(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::setIsOn(bool on) {
    // An unchanged value stops here, so a listener that sets the same value again does not start
    // another round of notifications.
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    setIsOn(!isOn_);
}

} // namespace engine

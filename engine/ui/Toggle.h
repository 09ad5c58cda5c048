// An on/off switch: a click flips isOn and calls onValueChanged; its graphic (the check mark) shows
// only while on.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Toggle final : public Selectable, public IPointerClickHandler {
    HP_COMPONENT(Toggle)
public:
    Toggle();
    UiEvent<bool> onValueChanged;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on); // notifies when it changes
    void SetIsOnWithoutNotify(bool on);
    Graphic* graphic() const { return graphic_.get(); }
    void setGraphic(Graphic* g);

    void OnPointerClick(PointerEventData& e) override;

private:
    void ShowGraphic();
    ComponentRef<Graphic> graphic_;
    bool isOn_ = true;
};

} // namespace engine

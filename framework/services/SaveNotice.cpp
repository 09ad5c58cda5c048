/*
 * Puts a message on a panel and takes it away; whether the notice is visible is read from the
 * panel's active flag, not stored apart, and an unset text or panel is skipped.
 */
#include "framework/services/SaveNotice.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Pelmo::HyperCasual {

HP_REGISTER_COMPONENT(SaveNotice);

void SaveNotice::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Field(v, "text", text);
    Field(v, "panel", panel);
}

void SaveNotice::Show(const std::string& message) {
    if (auto* t = text.get()) t->text = message;
    if (auto* p = panel.get()) p->SetActive(true);
}

void SaveNotice::Hide() {
    if (auto* p = panel.get()) p->SetActive(false);
}

bool SaveNotice::Visible() const { return panel && panel->activeSelf(); }

std::string SaveNotice::Message() const { return text ? text->text : std::string(); }

} // namespace Pelmo::HyperCasual

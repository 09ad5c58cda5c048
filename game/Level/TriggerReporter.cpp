/*
 * Passes each entering collider to the receiver; without one, entries are dropped.
 */
#include "game/Level/TriggerReporter.h"

#include "engine/scene/ComponentRegistry.h"

HP_REGISTER_COMPONENT(TriggerReporter);

void TriggerReporter::OnTriggerEnter(engine::Collider* other) {
    if (receiver_) receiver_->OnEnter(*this, other);
}

/*
 * Reports a body part entering the blade's trigger to the character owning that part, which
 * handles the hit.
 */
#include "game/Level/Blade.h"

#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/Level/Owner.h"
#include "game/Men/Man.h"
#include "game/Men/ManPart.h"

HP_REGISTER_COMPONENT(Blade);

engine::Vector3 Blade::EdgeVector() const { return transform()->up(); }

engine::Vector3 Blade::EdgeCenter() const { return transform()->position(); }

void Blade::OnTriggerEnter(engine::Collider* other) {
    // A blade that belongs to no character compares as null here, so it reports the parts of every
    // character.
    ManPart* part = GetOwner<ManPart>(other);
    // A character's own blades never cut it.
    if (part && part->Owner() && GetOwner<Man>(this) != part->Owner()) part->Owner()->OnHitBladeTrigger(part, this);
}

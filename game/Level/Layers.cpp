/*
 * Lets pillars and road pass through each other without colliding.
 */
#include "game/Level/Layers.h"

#include "engine/physics/Physics.h"

void Layers::ApplyCollisionRules() { engine::Physics::IgnoreLayerCollision(kPillar, kRoad); }

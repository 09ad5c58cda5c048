/*
 * Registers the goal marker, which carries no data of its own.
 */
#include "game/Goal.h"

#include "engine/scene/ComponentRegistry.h"

HP_REGISTER_COMPONENT(Goal);

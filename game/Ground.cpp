/*
 * Registers the ground marker, whose one field lives in the header.
 */
#include "game/Ground.h"

#include "engine/scene/ComponentRegistry.h"

HP_REGISTER_COMPONENT(Ground);

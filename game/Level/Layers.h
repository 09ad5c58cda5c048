// The physics layers the level world uses beyond the default one. Courses with rising pillars put their
// road on its own layer, so that a pillar can rest inside the road and rise through it.
#pragma once

namespace Layers {
inline constexpr int kRoad = 10;
inline constexpr int kPillar = 11;

// Sets the collision rules of these layers. The physics world takes them up for what it adds from then on,
// so the level sets them before anything of the course enters it.
void ApplyCollisionRules();
} // namespace Layers

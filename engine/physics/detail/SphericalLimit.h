// Per-axis limits of a spherical joint, on the rotation vector of its turn (x twist, y and z swing).
#pragma once

#include <memory>

#include "engine/core/Math.h"

class btMultiBody;
class btMultiBodyConstraint;

namespace engine {

// `range` holds the largest allowed |angle| per axis in radians (π or more leaves that axis free).
std::unique_ptr<btMultiBodyConstraint> MakeSphericalLimit(btMultiBody* mb, int link, const Vector3& range);

} // namespace engine

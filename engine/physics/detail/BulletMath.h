// Conversions between engine and Bullet maths, for the physics .cpp files.
#pragma once

#include "engine/core/Math.h"

class btVector3;
class btQuaternion;
class btTransform;

namespace engine::bt {
btVector3 V(const Vector3& v);
btQuaternion Q(const Quaternion& q);
btTransform T(const Vector3& p, const Quaternion& q);
Vector3 V(const btVector3& v);
Quaternion Q(const btQuaternion& q);
} // namespace engine::bt

// Conversions between engine and Bullet maths, for the physics .cpp files. Bullet's types appear here only
// as forward declarations: the conversions are templates on them, made where a .cpp has Bullet's headers,
// so that the many conversions of a step are inline.
#pragma once

#include <type_traits>

#include "engine/core/Math.h"

class btVector3;
class btQuaternion;
class btTransform;

namespace engine::bt {
template <class Out = btVector3> Out V(const Vector3& v) { return Out(v.x, v.y, v.z); }
template <class Out = btQuaternion> Out Q(const Quaternion& q) { return Out(q.x, q.y, q.z, q.w); }
template <class Out = btTransform> Out T(const Vector3& p, const Quaternion& q) { return Out(Q(q), V(p)); }
template <class In>
requires(!std::is_convertible_v<In, Vector3>) Vector3 V(const In& v) { return {v.x(), v.y(), v.z()}; }
template <class In>
requires(!std::is_convertible_v<In, Quaternion>) Quaternion Q(const In& q) { return {q.x(), q.y(), q.z(), q.w()}; }
} // namespace engine::bt

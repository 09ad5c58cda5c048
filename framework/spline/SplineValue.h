// What the curve code needs of its two value types, floats and 3-vectors: per-axis access for the bounding
// boxes, distances, and the decimals of the dump texts.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "framework/math/TextFormat.h"

namespace SplineValue {

template <class T> inline constexpr int kAxisCount = 1;
template <> inline constexpr int kAxisCount<engine::Vector3> = 3;

inline float& Axis(float& v, int) { return v; }
inline float Axis(const float& v, int) { return v; }
inline float& Axis(engine::Vector3& v, int axis) { return v[axis]; }
inline float Axis(const engine::Vector3& v, int axis) { return v[axis]; }

inline float SqDistance(float a, float b) { return (a - b) * (a - b); }
inline float SqDistance(const engine::Vector3& a, const engine::Vector3& b) { return (a - b).sqrMagnitude(); }

// Scalar intervals are dumped with three decimals, vector ones with four.
inline std::string Text(float v) { return Pelmo::TextFormat::Fixed(v, 3); }
inline std::string Text(const engine::Vector3& v) { return Pelmo::TextFormat::Fixed(v, 4); }

} // namespace SplineValue

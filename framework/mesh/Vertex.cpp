/*
 * Blends the normal, tangent, uv and colour of two vertices, leaving the target's position,
 * firstEdge and index alone.
 */
#include "framework/mesh/Vertex.h"

#include <cmath>

namespace Pelmo {

void Vertex::SetLerpExceptPosition(const Vertex& v0, const Vertex& v1, float blend) {
    using engine::Vector4;
    float t = engine::Mathf::Clamp01(blend);
    normal = engine::Vector3::LerpUnclamped(v0.normal, v1.normal, t).normalized();
    // The tangent is normalised as a 4-vector, so its handedness w scales with the direction.
    Vector4 tg = v0.tangent + (v1.tangent - v0.tangent) * t;
    // Opposite tangents can cancel out halfway; a length too small to divide by gives a default
    // Vector4.
    float len = std::sqrt(Vector4::Dot(tg, tg));
    tangent = len > engine::Mathf::kNormalizeEpsilon ? tg * (1.0f / len) : Vector4();
    uv = engine::Vector2(v0.uv.x + (v1.uv.x - v0.uv.x) * t, v0.uv.y + (v1.uv.y - v0.uv.y) * t);
    // The cast drops the fraction: 10 and 13 at t = 0.5 give 11.
    auto lerpByte = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * t); };
    color = engine::Color32(lerpByte(v0.color.r, v1.color.r), lerpByte(v0.color.g, v1.color.g),
                            lerpByte(v0.color.b, v1.color.b), lerpByte(v0.color.a, v1.color.a));
}

} // namespace Pelmo

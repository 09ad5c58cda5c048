/*
 * Converts points between world, viewport and pixels for a camera, and keeps the list of enabled
 * cameras from which the main one is picked. World points pass through the view matrix, then the
 * projection, then the divide by w; the way back inverts the same two matrices. Both matrices are
 * rebuilt on each call, so changes to the transform, lens or target size take effect at once.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace engine {
HP_REGISTER_COMPONENT(Camera);

namespace {
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}
} // namespace

void Camera::Fields(FieldVisitor& v) {
    Field(v, "fieldOfView", fieldOfView);
    Field(v, "nearClipPlane", nearClipPlane);
    Field(v, "farClipPlane", farClipPlane);
    Field(v, "depth", depth);
    Field(v, "clearFlags", clearFlags);
    Field(v, "backgroundColor", backgroundColor);
    Field(v, "cullingMask", cullingMask);
    Field(v, "orthographic", orthographic);
    Field(v, "orthographicSize", orthographicSize);
    Field(v, "targetTexture", target_);
}

void Camera::OnEnable() { Registry().push_back(this); }
void Camera::OnDisable() { std::erase(Registry(), this); }

// This is the live list: enabling or disabling a camera while looping over it invalidates the
// iterators.
const std::vector<Camera*>& Camera::allCameras() { return Registry(); }

Camera* Camera::main() {
    Camera* best = nullptr;
    // The strict comparison lets the camera enabled first win when depths are equal.
    for (Camera* c : Registry())
        if (!c->targetTexture() && (!best || c->depth < best->depth)) best = c;
    return best;
}

int Camera::pixelWidth() const { return target_ ? target_->width() : Screen::width(); }
int Camera::pixelHeight() const { return target_ ? target_->height() : Screen::height(); }

float Camera::aspect() const {
    if (aspectOverride_ > 0) return aspectOverride_;
    int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Scale is fixed at one, so a scaled object does not distort the view and view-space z stays
    // in world units.
    return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        // With size 5 and a 540 × 960 target, the aspect is 0.5625 and w is 2.8125.
        float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix() * Vector4(view, 1.0f);
    float w = std::fabs(clip.w) > 1e-20f ? clip.w : 1e-20f;
    // The z is the view-space distance, not clip depth, which is what ViewportToWorldPoint expects
    // back.
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    // Un-project the point on the near plane, then walk along the view ray to the wanted depth.
    Matrix4x4 inv = (projectionMatrix() * worldToCameraMatrix()).inverse();
    float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
    Vector3 nearW = inv.MultiplyPoint(Vector3(nx, ny, -1.0f));
    Vector3 farW = inv.MultiplyPoint(Vector3(nx, ny, 1.0f));
    Vector3 fwd = transform()->forward();
    float dn = Vector3::Dot(nearW - transform()->position(), fwd);
    float df = Vector3::Dot(farW - transform()->position(), fwd);
    // Depth along forward grows linearly between the two points: with clip planes 0.3 and 1000, z
    // = 0.3 gives t = 0 and z = 1000 gives t = 1. Depths outside that range extrapolate, hence the
    // unclamped lerp.
    float t = df != dn ? (viewport.z - dn) / (df - dn) : 0.0f;
    return Vector3::LerpUnclamped(nearW, farW, t);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint({screen.x / pixelWidth(), screen.y / pixelHeight(), screen.z});
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    // Un-projecting both ends, rather than starting at the camera's position, also suits
    // orthographic views, whose rays do not meet there.
    Vector3 a = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    Vector3 b = ViewportToWorldPoint({viewport.x, viewport.y, farClipPlane});
    return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay({screen.x / pixelWidth(), screen.y / pixelHeight(), 0});
}

} // namespace engine

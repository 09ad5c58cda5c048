// A camera renders the objects whose layer is in its culling mask, in depth order with the other cameras,
// into the screen or into its target render texture. Screen points are pixels from the bottom left; the
// z of a screen point is the distance in front of the camera along its view direction.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"

namespace engine {

// Skybox clears to the fog colour and draws the scene's sky behind everything opaque.
enum class CameraClearFlags { SolidColor = 0, Depth = 1, Nothing = 2, Skybox = 3 };

class Camera final : public Component {
    HP_COMPONENT(Camera)
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0; // cameras render from low to high depth
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    int32_t cullingMask = -1;
    bool orthographic = false;
    float orthographicSize = 5; // half the view height

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    RenderTexture* targetTexture() const { return target_.get(); }
    const std::shared_ptr<RenderTexture>& targetTextureShared() const { return target_.shared(); }
    void setTargetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }

    // Size of what the camera renders into: its target texture, else the screen.
    int pixelWidth() const;
    int pixelHeight() const;
    // pixelWidth / pixelHeight unless set; ResetAspect goes back to that.
    float aspect() const;
    void setAspect(float a) { aspectOverride_ = a; }
    void ResetAspect() { aspectOverride_ = 0; }

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const; // into GL clip space
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    // The ray from the near plane through a screen point (its z is ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    // Enabled cameras on active objects, in enabling order.
    static const std::vector<Camera*>& allCameras();
    // The enabled camera of the lowest depth that renders to the screen, or nullptr.
    static Camera* main();

private:
    ResourceRef<RenderTexture> target_;
    float aspectOverride_ = 0;
};

} // namespace engine

// What the loose visibility test needs to know of a camera: where it looks from and its view volume.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Camera.h"

namespace Pelmo {

struct CameraView {
    engine::Matrix4x4 worldToCamera; // world to the camera's local space (x right, y up, z forward)
    float fieldOfView = 60.0f;       // vertical, degrees
    float aspect = 1.0f;             // width / height
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    // What a camera sees now.
    static CameraView Of(const engine::Camera& camera) {
        return {camera.worldToCameraMatrix(), camera.fieldOfView, camera.aspect(), camera.nearClipPlane,
                camera.farClipPlane};
    }
};

} // namespace Pelmo

// What the render pipeline hands a render device each frame. The pipeline decides what is drawn (cameras
// in depth order, culling by layer and view, the drawing order, shadow settings); devices only draw it.
// The GL device draws into the window; the null device of headless runs draws nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

struct UiDrawList;

struct DrawItem {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    Matrix4x4 model;
    bool receiveShadows = true;
    float viewDistance = 0; // along the camera's forward, for sorting
};

struct MainLightData {
    bool enabled = false;
    Vector3 direction{0, -1, 0};  // the way the light travels
    Color color = Color::white(); // colour × intensity
    bool shadows = false;
    float shadowStrength = 1;
    float shadowBias = 0.05f;
};

struct FogData {
    bool enabled = false;
    Color color;
    float density = 0;
};

struct CameraView {
    const Camera* camera = nullptr;
    Matrix4x4 view, projection;
    Vector3 position, forward;
    float nearClip = 0.3f, farClip = 1000;
    float fieldOfView = 60, aspect = 1;
    bool orthographic = false;
    float orthographicSize = 5;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color clearColor;
    RenderTexture* target = nullptr; // nullptr: the screen
};

struct CameraFrame {
    CameraView view;
    std::vector<DrawItem> opaque;      // in material order
    std::vector<DrawItem> transparent; // back to front
    std::vector<DrawItem> shadowCasters;
    std::vector<const UiDrawList*> canvases; // camera canvases, by sorting order
};

struct SceneLighting {
    MainLightData light;
    FogData fog;         // its colour is also the sky's at the horizon
    Color ambient;       // from above
    Color ambientGround; // from below
    Color sky;           // overhead
};

// Wall time of each pass of the last frame, in milliseconds; measured only while pass timing is on, since
// each pass then waits for the GPU to finish.
struct PassTimes {
    double shadow = 0;  // shadow maps
    double opaque = 0;  // clears, opaque and transparent objects, sky
    double ui = 0;      // camera and overlay canvases
    double resolve = 0; // MSAA resolve and the blit onto the window
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual void SetPassTiming(bool on) {}
    virtual PassTimes passTimes() const { return {}; }
    virtual void BeginFrame(int screenWidth, int screenHeight, const PipelineAsset& pipeline) = 0;
    virtual void RenderCamera(const CameraFrame& frame, const SceneLighting& lighting) = 0;
    // Overlay canvases over the finished screen image, in sorting order.
    virtual void DrawOverlay(const UiDrawList& canvas) = 0;
    virtual void EndFrame() = 0;
    // Hands the frame's commands to the GPU (or the software rasteriser's threads) without waiting for them.
    virtual void Flush() {}
    // Waits up to `seconds` (none: only looks) for the frame last ended to be drawn; whether it is.
    virtual bool WaitForFrame(double seconds) { return true; }
    // Called once each frame, just before the device first draws into the window's own image (by the frame's
    // end at the latest), where the window still shows the last frame; what is drawn before (the shadow map,
    // other targets) is on its way by then.
    virtual void SetBeforeScreen(std::function<void()> hook) {}
    // The finished screen image, RGBA rows top-down; false when the device has none.
    virtual bool ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height) { return false; }
};

} // namespace engine

// The root of a screen-space user interface. Overlay canvases draw after every camera, over the whole
// screen, ordered by sortingOrder; camera canvases are drawn by their camera into its target after its
// scene. Inside a canvas, objects draw in hierarchy order (later siblings on top).
#pragma once

#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

class Canvas final : public Component {
    HP_COMPONENT(Canvas)
public:
    Canvas();
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    float scaleFactor = 1; // canvas units → pixels, unless a CanvasScaler sets it

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    Camera* worldCamera() const { return camera_.get(); }
    void setWorldCamera(Camera* c) { camera_ = c; }

    // True when no canvas is above this one; nested canvases belong to their root canvas.
    bool isRootCanvas() const;
    // Pixel size of what this canvas covers: the screen, or its camera's target.
    Vector2 targetSize() const;
    // The scale factor in use (from a CanvasScaler on the same object when there is one).
    float effectiveScaleFactor() const;

    // Enabled root canvases, by sortingOrder (stable: enabling order breaks ties).
    static std::vector<Canvas*> SortedRootCanvases();

private:
    ComponentRef<Camera> camera_;
};

} // namespace engine

// The frame-time overlay: smoothed average and spike-weighted frames per second, the screen size, the
// rendering dpi, the interstitial timer, the multisample count and whether shadows are cascaded, drawn
// with a DebugText. Created on demand from the template "Pelmo/Prefabs/FpsView".
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "framework/debug/DebugText.h"

namespace Pelmo::HyperCasual {

class SystemService;

class FpsView final : public engine::Component {
    HP_COMPONENT(FpsView)
public:
    static constexpr const char* kTemplate = "Pelmo/Prefabs/FpsView";

    engine::ComponentRef<DebugText> text;
    float spikePower = 4;
    float interpolation = 0.05f;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    void Show(SystemService* systemService);
    void Hide();
    bool Visible() const;

    // One rendered frame of this unscaled length.
    void Advance(float dt);
    float FrameTime() const { return frameTime; }
    float FrameTimePowered() const { return frameTimePowered; }
    // The overlay's text for the current averages.
    std::string Format() const;

private:
    SystemService* systemService = nullptr;
    float frameTime = 1.0f / 60;
    float frameTimePowered = 0;
};

} // namespace Pelmo::HyperCasual

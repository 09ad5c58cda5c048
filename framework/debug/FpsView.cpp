/*
 * Smooths the frame time in two ways, plainly and raised to spikePower, and prints both as frames
 * per second. Update passes each frame's unscaled time to Advance, which rewrites the text only
 * while it is visible. The averages keep running while it is hidden, so they are current when Show
 * enables it again.
 */
#include "framework/debug/FpsView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "framework/services/SystemService.h"
#include "framework/text/NumberText.h"

namespace Pelmo::HyperCasual {

HP_REGISTER_COMPONENT(FpsView);

using NumberText::Fixed;

void FpsView::Fields(engine::FieldVisitor& v) {
    using engine::Field;
    Field(v, "text", text);
    Field(v, "spikePower", spikePower);
    Field(v, "interpolation", interpolation);
}

void FpsView::Awake() {
    setEngineDriven(true);
    // Starts from the same frame time as the plain average, so both figures begin at 60. It is
    // computed here because it depends on spikePower.
    frameTimePowered = std::pow(frameTime, spikePower);
}

void FpsView::Update() { Advance(engine::Time::unscaledDeltaTime()); }

void FpsView::Show(SystemService* service) {
    systemService = service;
    if (auto* t = text.get()) t->setEnabled(true);
}

void FpsView::Hide() {
    if (auto* t = text.get()) t->setEnabled(false);
}

bool FpsView::Visible() const { return text.get() && text->enabled(); }

void FpsView::Advance(float dt) {
    float k = std::clamp(interpolation, 0.0f, 1.0f);
    frameTime += (dt - frameTime) * k;
    // The power makes long frames dominate: after steady 1/60 s frames, a single 0.1 s frame at k
    // = 0.05 and power 4 drops AVG to 48 but SPK to about 21.
    frameTimePowered += (std::pow(dt, spikePower) - frameTimePowered) * k;
    if (Visible()) text->text = Format();
}

std::string FpsView::Format() const {
    float dpi = systemService ? systemService->ScreenDpi() : 0;
    float adTimer = systemService ? systemService->InterstitialTimer() : 0;
    int msaa = systemService ? systemService->MsaaSamples() : 1;
    bool cascaded = systemService && systemService->ShadowCascaded();
    // The root undoes the power and gives a frame time in seconds again.
    double spikeFps = frameTimePowered > 0 ? 1.0 / std::pow(frameTimePowered, 1.0 / spikePower) : 0;
    return "AVG: " + Fixed(frameTime > 0 ? 1.0 / frameTime : 0, 1) + "\nSPK: " + Fixed(spikeFps, 1) + "\n" +
           Fixed(engine::Screen::width(), 0) + "x" + Fixed(engine::Screen::height(), 0) + "(" +
           NumberText::Shortest(dpi) + ")\nadT: " + Fixed(adTimer, 1) + "\naa" + std::to_string(msaa) + " cs" +
           (cascaded ? "1" : "0");
}

} // namespace Pelmo::HyperCasual

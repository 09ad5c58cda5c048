// The rendering-load tuner of the service hub: one notch down, up or none after each measured level,
// learning how the frame rate answers to the weighted resolution score.
#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/GraphicsSettings.h"
#include "framework/services/SystemService.h"
#include "framework/text/NumberText.h"

namespace Pelmo::HyperCasual {

using NumberText::Fixed;
using NumberText::Shortest;

namespace {
std::string BoolText(bool b) { return b ? "True" : "False"; }

// A display that reports a refresh rate of zero or below counts as 60 Hz, which keeps the
// scoring's division by this value finite.
float MaxFps() {
    double r = engine::Screen::refreshRate();
    return r > 0 ? static_cast<float>(r) : 60.0f;
}
} // namespace

// Rebuilds activeAssets as indices into the renderer's asset list. Names the renderer lacks are
// logged and skipped, so the list can end up empty; ApplyResolution then has no asset to choose
// and leaves the renderer untouched.
void SystemService::ResolveAssets() {
    engine::GraphicsSettings& graphics = engine::GraphicsSettings::Current();
    activeAssets.clear();
    if (resolutionSettings.urpAssets.empty()) {
        for (size_t i = 0; i < graphics.PipelineAssets().size(); ++i) activeAssets.push_back(static_cast<int>(i));
    } else {
        for (const std::string& name : resolutionSettings.urpAssets) {
            int index = graphics.FindPipeline(name);
            if (index < 0)
                engine::Log::Error("SystemService: resolutionSettings.urpAssets names '" + name +
                                   "', which the renderer does not have");
            else
                activeAssets.push_back(index);
        }
    }
    if (activeAssets.empty())
        engine::Log::Error("SystemService: no rendering pipeline asset is configured (resolutionSettings.urpAssets); "
                           "the rendering resolution stays as it is");
}

// Scales the physical screen by dpi / physicalDpi, raises the shorter side to minVmin if needed,
// and returns the dpi that results, which can differ from the one asked for. The physical size and
// dpi must be set beforehand, since the scale divides by them. For example, 160 dpi on a 1080x2400
// screen of 400 dpi gives scale 0.4 and width 432; with minVmin 480 the scale becomes 0.444, the
// target 480x1068 and the result about 178.
float SystemService::ApplyResolution(float dpi, int msaa, bool shadowCascadeEnabled) {
    const float minVmin = static_cast<float>(resolutionSettings.minVmin);
    float c = dpi / physicalDpi;
    float w = c * physicalWidth, h = c * physicalHeight;
    if (w <= h && w < minVmin) {
        c = minVmin / physicalWidth;
        w = minVmin;
        h = c * physicalHeight;
    } else if (h < w && h < minVmin) {
        c = minVmin / physicalHeight;
        h = minVmin;
        w = c * physicalWidth;
    }
    float longest = std::max(w, h);
    // A dpi above the display's own, or a screen narrower than minVmin, makes c exceed 1. The
    // returned dpi is then capped at physicalDpi and the target size below falls back to the
    // physical sides.
    float f = std::min(c, 1.0f);

    engine::GraphicsSettings& graphics = engine::GraphicsSettings::Current();
    auto& assets = graphics.PipelineAssets();
    int chosen = -1;
    for (int i : activeAssets) { // the smallest shadow map above the longer side
        int res = assets[i].mainLightShadowmapResolution;
        if (res > longest && (chosen < 0 || res < assets[chosen].mainLightShadowmapResolution)) chosen = i;
    }
    if (chosen < 0)
        for (int i : activeAssets) // none is larger: the largest, the first of equals
            if (chosen < 0 || assets[i].mainLightShadowmapResolution > assets[chosen].mainLightShadowmapResolution)
                chosen = i;

    if (msaa != 1 && msaa != 2 && msaa != 4) msaa = 1;
    // The target size is computed from the clamped sides, so a side set to minVmin stays exactly minVmin.
    int width = RoundUp4(static_cast<int>(std::ceil(c <= 1 ? w : static_cast<float>(physicalWidth))));
    int height = RoundUp4(static_cast<int>(std::ceil(c <= 1 ? h : static_cast<float>(physicalHeight))));
    int shadowRes = chosen >= 0 ? assets[chosen].mainLightShadowmapResolution : 0;
    engine::Log::Info("SetReso: " + std::to_string(width) + "x" + std::to_string(height) +
                      " physicalDpi=" + Shortest(physicalDpi) + " settingDpi=" + Shortest(dpi) + " " +
                      std::to_string(physicalWidth) + "x" + std::to_string(physicalHeight) + " scale=" + Shortest(f) +
                      " shadow=" + std::to_string(shadowRes) + " msaa=" + std::to_string(msaa) +
                      " index=" + std::to_string(chosen) + " cascadeS=" + BoolText(shadowCascadeEnabled));
    if (chosen >= 0) {
        engine::PipelineAsset& asset = assets[chosen];
        asset.msaaSampleCount = msaa;
        asset.shadowCascadeCount = shadowCascadeEnabled ? 2 : 1;
        asset.shadowDistance = shadowDistanceOverride > 0 ? shadowDistanceOverride
                                                          : resolutionSettings.GetShadowDistance(shadowCascadeEnabled);
        asset.renderScale = 1;
        graphics.SetResolution(width, height, true);
        graphics.SetActivePipeline(chosen);
    }
    return physicalDpi * f;
}

// Lowers one setting per call, in the reverse order of UpResolution: cascades, then samples, and
// dpi only once both are at their lowest. Nothing here bounds the dpi from below; ApplyResolution
// enforces minVmin.
void SystemService::DownResolution(float& dpi, int& msaa, bool& cascade) const {
    if (cascade)
        cascade = false;
    else if (msaa >= 2)
        msaa /= 2;
    else
        dpi /= 1.1f;
}

// Brings dpi up to the display's own before it touches samples, and cascades come last, if the
// settings allow them. On a 250 dpi display, 240 becomes 250 rather than 264. At the top nothing
// changes, so the caller's "up" choice then equals staying.
void SystemService::UpResolution(float& dpi, int& msaa, bool& cascade) const {
    if (dpi < physicalDpi)
        dpi = std::min(dpi * 1.1f, physicalDpi);
    else if (msaa < 4)
        msaa *= 2;
    else if (!cascade && resolutionSettings.shadowCascadeEnabled)
        cascade = true;
}

// Folds the three settings into one dpi-like load figure, so that notches of different kinds can
// be compared. With the default factors, 400 dpi at 4 samples with cascades scores 400 * 1.189 *
// 1.05, about 499.
float SystemService::CalcScoreDpi(float dpi, int msaa, bool cascade) const {
    return std::pow(static_cast<float>(msaa), resolutionSettings.resoScoreMsaaPower) * dpi *
           (cascade ? resolutionSettings.resoScoreCascadeFactor : 1.0f);
}

// Frame rate counts linearly, resolution only by a small power: at the default 0.1, halving the
// score dpi costs about 7 percent, while halving fps costs 50.
float SystemService::CalcResoScore(float fps, float dpi, int msaa, bool cascade, float maxFps) const {
    return fps / maxFps *
           std::pow(CalcScoreDpi(dpi, msaa, cascade) / physicalDpi, resolutionSettings.resolutionPremium);
}

// Takes the average frame time in milliseconds. It updates the learned fps change per score point
// from the last two measurements, predicts the frame rate one notch down and one up, and draws
// among down, stay and up with weights from CalcResoScore.
void SystemService::TryChangeResolution(float avgFrameTime, bool downOnly) {
    // The negated test also rejects NaN.
    if (!(avgFrameTime > 0)) return;
    const ResolutionSettings& rs = resolutionSettings;
    SaveData& s = saveData;
    float fps = 1000 / avgFrameTime;
    float maxFps = MaxFps();
    if (s.prevFps <= 0) s.prevFps = maxFps;
    if (s.prevUrpDpi <= 0) s.prevUrpDpi = s.urpDpi;
    engine::Log::Info("TryChangeResolution fps=" + Shortest(fps) + " <- " + Shortest(s.prevFps) +
                      " dpi=" + Shortest(s.urpDpi) + " <- " + Shortest(s.prevUrpDpi) + " aa=" + std::to_string(s.msaa) +
                      " cs=" + BoolText(s.shadowCascadeEnabled));

    float scoreC = CalcScoreDpi(s.urpDpi, s.msaa, s.shadowCascadeEnabled);
    // While prevMsaa still has its default 0, this score is 0, so the first slope runs from zero
    // load at the full refresh rate to the current point. At 45 fps of 60 and score 300, the raw
    // slope is -15 / 300 = -0.05, and half of it is blended in by default.
    float scoreP = CalcScoreDpi(s.prevUrpDpi, s.prevMsaa, s.prevShadowCascadeEnabled);
    s.dFpsPerReso *= 1 - rs.fpsResoRatioUpdate;
    // Only a rise in score adds a sample, which also keeps the divisor from being zero; otherwise
    // the old slope has just decayed by the line above.
    if (scoreC - scoreP > 0) s.dFpsPerReso += rs.fpsResoRatioUpdate * (fps - s.prevFps) / (scoreC - scoreP);

    float dDpi = s.urpDpi, uDpi = s.urpDpi;
    int dMsaa = s.msaa, uMsaa = s.msaa;
    bool dCascade = s.shadowCascadeEnabled, uCascade = s.shadowCascadeEnabled;
    DownResolution(dDpi, dMsaa, dCascade);
    UpResolution(uDpi, uMsaa, uCascade);
    // With a negative slope the lower notch predicts more frames: at -0.025, going from score 300
    // to 272.7 adds about 0.7 fps.
    float fpsD = fps + s.dFpsPerReso * (CalcScoreDpi(dDpi, dMsaa, dCascade) - scoreC);
    float fpsU = fps + s.dFpsPerReso * (CalcScoreDpi(uDpi, uMsaa, uCascade) - scoreC);
    // A predicted frame rate below zero rates zero rather than a power of a negative number.
    auto weight = [&](float predicted, float dpi, int msaa, bool cascade) {
        return std::pow(std::max(0.0f, CalcResoScore(predicted, dpi, msaa, cascade, maxFps)), rs.resoScorePower);
    };
    // The default power of 16 sharpens small differences: a rating of 0.9 weighs about 0.19
    // against 1 for a rating of 1.0.
    float wD = weight(fpsD, dDpi, dMsaa, dCascade);
    float wC = weight(fps, s.urpDpi, s.msaa, s.shadowCascadeEnabled);
    float wU = weight(fpsU, uDpi, uMsaa, uCascade);

    float newDpi = s.urpDpi;
    int newMsaa = s.msaa;
    bool newCascade = s.shadowCascadeEnabled;
    float total = wD + wC + wU;
    if (total > 0 && std::isfinite(total)) {
        // The range splits into down, stay and up, in that order. With weights 1, 2 and 1, a draw
        // of 0.5 goes down and 3.2 goes up; under downOnly the up share counts as staying.
        float r = engine::Random::value() * total;
        if (r < wD) {
            newDpi = dDpi, newMsaa = dMsaa, newCascade = dCascade;
        } else if (r >= wD + wC && !downOnly) {
            newDpi = uDpi, newMsaa = uMsaa, newCascade = uCascade;
        }
    }
    // The measured state must be stored before TryApplyResolution overwrites the current settings;
    // otherwise the next call would compare the new settings with themselves and learn no slope.
    s.prevFps = fps;
    s.prevUrpDpi = s.urpDpi;
    s.prevMsaa = s.msaa;
    s.prevShadowCascadeEnabled = s.shadowCascadeEnabled;
    TryApplyResolution(newDpi, newMsaa, newCascade, fps);
}

void SystemService::TryApplyResolution(float newDpi, int newMsaa, bool newShadowCascadeEnabled, float fps) {
    SaveData& s = saveData;
    if (newDpi == s.urpDpi && newMsaa == s.msaa && newShadowCascadeEnabled == s.shadowCascadeEnabled) return;
    float oldDpi = s.urpDpi;
    int oldMsaa = s.msaa;
    bool oldCascade = s.shadowCascadeEnabled;
    // The record keeps the dpi actually in force, not the one requested, so a step below the
    // minVmin limit does not let the stored value drift further down.
    s.urpDpi = ApplyResolution(newDpi, newMsaa, newShadowCascadeEnabled);
    engine::Log::Info("TryApplyResolution: fps=" + Fixed(fps, 2) + " dpi: " + Shortest(oldDpi) + " -> " +
                      Shortest(s.urpDpi) + " aa: " + std::to_string(oldMsaa) + " -> " + std::to_string(newMsaa) +
                      " shadow: " + BoolText(oldCascade) + " -> " + BoolText(newShadowCascadeEnabled));
    s.msaa = newMsaa;
    s.shadowCascadeEnabled = newShadowCascadeEnabled;
    Save();
}

void SystemService::SetShadowDistanceOverride(float value) {
    // The field is stored first because UpdateShadowDistance reads it. Later ApplyResolution calls
    // read it too, so the override outlives a change of pipeline asset. Zero or below means no
    // override.
    shadowDistanceOverride = value;
    UpdateShadowDistance();
}

void SystemService::UpdateShadowDistance() {
    engine::GraphicsSettings& graphics = engine::GraphicsSettings::Current();
    int active = graphics.ActivePipelineIndex();
    if (active < 0) return;
    graphics.PipelineAssets()[active].shadowDistance =
        shadowDistanceOverride > 0 ? shadowDistanceOverride
                                   : resolutionSettings.GetShadowDistance(saveData.shadowCascadeEnabled);
    graphics.SetActivePipeline(active);
}

} // namespace Pelmo::HyperCasual

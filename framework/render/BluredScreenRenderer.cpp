/*
 * Holds the two render passes and the state they share between calls. ManualStart creates the
 * textures and the random generator, wires them to the cameras and the image, and leaves the
 * passes off. CoRender then lines the grab camera up with the main camera, gives the blur material
 * fresh offsets and turns the passes on for one frame. ManualStart has to come first, because
 * CoRender reads the generator and the size of the grabbed texture.
 */
#include "framework/render/BluredScreenRenderer.h"

#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Pelmo {
HP_REGISTER_COMPONENT(BluredScreenRenderer);

using engine::Vector4;

void BluredScreenRenderer::Fields(engine::FieldVisitor& v) {
    Field(v, "grabPassCamera", grabPassCamera);
    Field(v, "blurPassCamera", blurPassCamera);
    Field(v, "blurPassCanvas", blurPassCanvas);
    Field(v, "blurPassImage", blurPassImage);
    Field(v, "screenTextureScale", screenTextureScale);
    Field(v, "bluredTextureScale", bluredTextureScale);
    Field(v, "blurWidthNormalizedVmin", blurWidthNormalizedVmin);
    Field(v, "brightness", brightness);
    Field(v, "colorOffset", colorOffset);
}

int BluredScreenRenderer::CalcTextureSide(float scale, int screenSide) {
    // Rounding up and the floor of 1 keep a texture side valid: 0.25 × 1179 = 294.75 gives 295,
    // and a side of 0 gives 1.
    return std::max(1, static_cast<int>(std::ceil(scale * static_cast<float>(screenSide))));
}

std::vector<Vector4> BluredScreenRenderer::BuildSamples(Random32& random, int width, int height,
                                                        float blurWidthNormalizedVmin, float brightness) {
    // The radius is measured on the shorter side in both directions.
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
    // Offsets are fractions of each side, so the longer side needs the smaller fraction to keep
    // the disc round. At 540 × 960 the aspect is 0.5625: with 1/128, sx is 0.0078 and sy 0.0044,
    // both 4.2 pixels.
    const float sx = aspect < 1 ? blurWidthNormalizedVmin : blurWidthNormalizedVmin / aspect;
    const float sy = aspect < 1 ? blurWidthNormalizedVmin * aspect : blurWidthNormalizedVmin;
    constexpr float kTwoPi = 6.28318530718f;
    std::vector<Vector4> samples;
    samples.reserve(kSampleCount);
    // Four rounds over eight radius bands and eight angle sectors: the jitter stays spread over the disc.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 8; ++k) {
                // The radius is uniform per band, not per area: the innermost eighth gets the same
                // 32 samples as the outermost, so the blur weighs the centre more.
                const float r = random.Range(static_cast<float>(j) / 8, static_cast<float>(j + 1) / 8);
                const float theta =
                    random.Range(static_cast<float>(k) * kTwoPi / 8, static_cast<float>(k + 1) * kTwoPi / 8);
                // With brightness 0.2 each weight is 0.003125, and 256 of them sum to 0.8. The
                // divisor stays 64 whatever the sample count, so changing the loops also changes
                // the brightness.
                samples.emplace_back(r * std::cos(theta) * sx, r * std::sin(theta) * sy, brightness / 64, 0.0f);
            }
    HP_ASSERT(samples.size() == kSampleCount, "four rounds of 8 × 8 samples");
    return samples;
}

void BluredScreenRenderer::ManualStart() {
    // An empty random is how CoRender recognises that ManualStart has not run.
    random.emplace(0);
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // The scene is drawn into this texture, so it has a depth buffer; the blur target below does
    // without one.
    grabbedTexture = std::make_shared<engine::RenderTexture>(CalcTextureSide(screenTextureScale, w),
                                                             CalcTextureSide(screenTextureScale, h), 24,
                                                             engine::RenderTextureFormat::DefaultHDR);
    grabbedTexture->useMipMap = false;
    grabbedTexture->name = "Grabbed";
    // 256 jittered taps already smooth the picture: each reads one texel, not four.
    grabbedTexture->filterMode = engine::FilterMode::Point;
    bluredTexture = std::make_shared<engine::RenderTexture>(CalcTextureSide(bluredTextureScale, w),
                                                            CalcTextureSide(bluredTextureScale, h), 0,
                                                            engine::RenderTextureFormat::Default);
    bluredTexture->useMipMap = true;
    bluredTexture->autoGenerateMips = true;
    bluredTexture->name = "Blurred";
    // The textures exist by now, so Result is not null even when this returns early; it is just
    // never drawn into.
    if (!grabPassCamera || !blurPassCamera || !blurPassCanvas || !blurPassImage) {
        engine::Log::Error("BluredScreenRenderer on \"" + gameObject()->name() +
                           "\": its cameras, canvas and image are not all set; backdrops stay empty.");
        return;
    }
    grabPassCamera->setTargetTexture(grabbedTexture);
    blurPassCamera->setTargetTexture(bluredTexture);
    blurPassImage->setTexture(grabbedTexture);
    SetPassesEnabled(false);
}

void BluredScreenRenderer::SetPassesEnabled(bool enabled) {
    // The references are used unchecked here, so both callers return early when one of them is
    // unset.
    blurPassCanvas->setEnabled(enabled);
    grabPassCamera->setEnabled(enabled);
    blurPassCamera->setEnabled(enabled);
}

engine::Routine BluredScreenRenderer::CoRender(engine::Camera* mainCamera) {
    HP_ASSERT(random.has_value(), "ManualStart comes before the first render");
    // Returns without waiting a frame and leaves the previous picture in Result.
    if (!mainCamera || !grabPassCamera || !blurPassCamera || !blurPassCanvas || !blurPassImage) co_return;
    engine::Transform* grab = grabPassCamera->transform();
    const engine::Transform* from = mainCamera->transform();
    grab->setPosition(from->position());
    grab->setRotation(from->rotation());
    grab->setLocalScale(from->localScale());
    grabPassCamera->fieldOfView = mainCamera->fieldOfView;
    grabPassCamera->cullingMask = mainCamera->cullingMask;
    grabPassCamera->orthographic = mainCamera->orthographic;
    grabPassCamera->orthographicSize = mainCamera->orthographicSize;
    grabPassCamera->nearClipPlane = mainCamera->nearClipPlane;
    grabPassCamera->farClipPlane = mainCamera->farClipPlane;

    // The offsets follow the size of the grabbed texture, since that is what the material samples.
    // Without a material the passes still run.
    if (engine::Material* blur = blurPassImage->material()) {
        blur->SetVectorArray("_Samples", BuildSamples(*random, grabbedTexture->width(), grabbedTexture->height(),
                                                      blurWidthNormalizedVmin, brightness));
        blur->SetColor("_ColorOffset", colorOffset);
    } else {
        engine::Log::Error("BluredScreenRenderer: the blur image has no material; the backdrop is not blurred.");
    }
    // Both cameras render once in the coming frame, the grab first (it has the lower depth).
    SetPassesEnabled(true);
    co_await engine::NextFrame();
    // With the passes off the texture keeps its last picture, and later frames are spared two
    // camera renders.
    SetPassesEnabled(false);
}

} // namespace Pelmo

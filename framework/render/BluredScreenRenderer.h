// Freezes what the main camera sees into a soft, darkened picture for the backdrop of overlay screens. In
// one rendered frame a grab camera that copies the main camera renders the scene into a half-size HDR
// texture, then a second camera renders that texture through a blur material into a quarter-size texture
// with mipmaps. The blur is one pass over 256 jittered sample offsets made here and handed to the material.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "framework/math/Random32.h"

namespace Pelmo {

class BluredScreenRenderer final : public engine::Component {
    HP_COMPONENT(BluredScreenRenderer)
public:
    static constexpr int kSampleCount = 256;

    engine::ComponentRef<engine::Camera> grabPassCamera;
    engine::ComponentRef<engine::Camera> blurPassCamera;
    engine::ComponentRef<engine::Canvas> blurPassCanvas;
    engine::ComponentRef<engine::RawImage> blurPassImage; // its material is the blur
    float screenTextureScale = 0.5f;
    float bluredTextureScale = 0.25f;
    float blurWidthNormalizedVmin = 1.0f / 128;
    float brightness = 0.2f;                 // the weights sum to 4 × brightness
    engine::Color colorOffset{0, 0, 0, 255}; // added to the blurred colour; the alpha saturates to opaque

    void Fields(engine::FieldVisitor& v) override;

    void ManualStart();
    // Waits one frame; afterwards Result holds the blurred picture of what mainCamera saw.
    engine::Routine CoRender(engine::Camera* mainCamera);
    void SetColorOffset(const engine::Color& colour) { colorOffset = colour; }
    const std::shared_ptr<engine::RenderTexture>& Result() const { return bluredTexture; }
    const std::shared_ptr<engine::RenderTexture>& GrabbedTexture() const { return grabbedTexture; }

    // ceiling(scale × size) for either side.
    static int CalcTextureSide(float scale, int screenSide);
    // The jittered offsets (x, y in texture coordinates) and weights (z) for a texture of the given size.
    static std::vector<engine::Vector4> BuildSamples(Random32& random, int width, int height,
                                                     float blurWidthNormalizedVmin, float brightness);

private:
    void SetPassesEnabled(bool enabled);

    std::optional<Random32> random;
    std::shared_ptr<engine::RenderTexture> grabbedTexture;
    std::shared_ptr<engine::RenderTexture> bluredTexture;
};

} // namespace Pelmo

/*
 * Edits a pipeline asset and the resolution through the settings object and checks that the static
 * Graphics state follows. That state outlives the test, so it is reset at both ends.
 */
#include <gtest/gtest.h>

#include "engine/render/RendererGraphicsSettings.h"

namespace engine {
namespace {

// What the resolution tuner sets must reach the renderer's current pipeline.
TEST(RendererGraphicsSettings, EditedAssetAndResolutionReachTheRenderer) {
    Graphics::ResetPipelines();
    RendererGraphicsSettings settings; // the configured assets from content
    ASSERT_FALSE(settings.PipelineAssets().empty());
    EXPECT_EQ(settings.PipelineAssets()[0].name, Graphics::pipelineAssets()[0].name);

    int last = static_cast<int>(settings.PipelineAssets().size()) - 1;
    // A reference into the settings' own list, so the edits below change the asset that is then
    // made active.
    PipelineAsset& asset = settings.PipelineAssets()[last];
    asset.msaaSampleCount = 4;
    asset.shadowCascadeCount = 2;
    asset.shadowDistance = 40;
    settings.SetActivePipeline(last);
    EXPECT_EQ(Graphics::currentPipelineIndex(), last);
    EXPECT_EQ(Graphics::currentPipeline().msaaSampleCount, 4);
    EXPECT_EQ(Graphics::currentPipeline().shadowCascadeCount, 2);
    EXPECT_EQ(Graphics::currentPipeline().shadowDistance, 40);

    settings.SetResolution(480, 1040, true);
    // Width is read from Graphics and height from the settings, so both sides are checked.
    EXPECT_EQ(Graphics::renderWidth(), 480);
    EXPECT_EQ(settings.ResolutionHeight(), 1040);

    settings.SetActivePipeline(99); // logged, nothing changes
    // The refused index leaves the earlier choice in place.
    EXPECT_EQ(Graphics::currentPipelineIndex(), last);
    Graphics::ResetPipelines();
}

} // namespace
} // namespace engine

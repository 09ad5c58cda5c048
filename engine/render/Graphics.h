// The rendering pipeline's configured assets. Each asset fixes the MSAA sample count, the main light's
// shadow cascades and distance, and the render scale of the screen's off-screen target. The resolution
// tuner picks one by name while the game runs and may adjust the current one.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

struct PipelineAsset {
    std::string name = "Default";
    int msaaSampleCount = 1;                 // 1, 2 or 4
    int shadowCascadeCount = 1;              // 1 or 2
    float shadowDistance = 64;               // world units from the camera that receive shadows
    float renderScale = 1;                   // off-screen target size ÷ screen size, in (0, 2]
    int mainLightShadowmapResolution = 1024; // per cascade, 256..8192

    void Fields(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "msaaSampleCount", msaaSampleCount);
        Field(v, "shadowCascadeCount", shadowCascadeCount);
        Field(v, "shadowDistance", shadowDistance);
        Field(v, "renderScale", renderScale);
        Field(v, "mainLightShadowmapResolution", mainLightShadowmapResolution);
    }
    // Empty when valid, else what is wrong.
    std::string Validate() const;
};

namespace Graphics {
// Built in: "Low" (MSAA 1, 1 cascade, 32, scale 0.5), "Default" (1, 1, 64, 1), "Medium" (2, 1, 64, 1),
// "High" (4, 2, 256, 1). "Default" is current at start.
const std::vector<PipelineAsset>& pipelineAssets();
// Adds an asset or replaces the one of the same name. Throws std::invalid_argument for a bad asset.
void AddPipelineAsset(const PipelineAsset& asset);
// Makes the named asset current; false (and a warning) when there is none of that name.
bool SetPipeline(const std::string& name);
// The current asset; changes to it apply from the next frame (values are clamped to the valid ranges).
PipelineAsset& currentPipeline();
// Replaces every asset (the configured set); the first becomes current. Throws std::invalid_argument for an
// empty list or a bad asset.
void SetPipelineAssets(std::vector<PipelineAsset> assets);
int currentPipelineIndex();
PipelineAsset& pipelineAsset(int index); // std::out_of_range for a bad index
void SetPipelineIndex(int index);        // std::out_of_range for a bad index
// The size the 3D scene is rendered at before it is scaled to the window (the tuner's frame-buffer size);
// 0 × 0 renders at the window's size.
void SetRenderResolution(int width, int height);
int renderWidth();
int renderHeight();
// Restores the built-in assets (tests).
void ResetPipelines();
} // namespace Graphics

} // namespace engine

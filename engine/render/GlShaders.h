// GLSL sources of the renderer's programs, written for GLSL 3.30 and GLSL ES 3.00 alike (only the
// version line differs).
#pragma once

namespace engine::GlShaders {
extern const char* const kVersion;   // GLSL 3.30 (desktop core contexts)
extern const char* const kVersionEs; // GLSL ES 3.00 (WebGL 2, OpenGL ES 3.0 contexts)
extern const char* const kMeshVertex;
// Inputs and helpers of the lit fragment programs, compiled in front of them.
extern const char* const kLightingCommon;
extern const char* const kLitFragment;
extern const char* const kCourseFragment;
extern const char* const kUnlitFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kBlurFragment;
} // namespace engine::GlShaders

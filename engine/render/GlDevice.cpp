// The OpenGL device. The screen's cameras draw into an off-screen target of render scale × the screen
// size with the pipeline's MSAA samples; it is resolved and scaled onto the window, and the overlay
// canvases are drawn over that at full resolution. Without MSAA and at a scale of 0.9 or more the cameras
// draw straight into the window: so small a scale saves no measurable shading, and the blit costs more. The main
// light's shadow map holds one square per cascade side by side.
#include "engine/render/GlDevice.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h> // WebGL 2, the same OpenGL ES 3.0 subset the desktop code keeps to
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/render/CourseParts.h"
#include "engine/render/GlShaders.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenRegion.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

namespace {
bool g_contextAlive = false;
constexpr int kMaxBlurSamples = 256;
constexpr float kDirectScale = 0.9f;      // from this render scale up, frames without MSAA draw into the window
constexpr GLuint kBlurSamplesBinding = 0; // the uniform block binding point of the blur's samples
// How far below a caster's box its shadow is drawn: the ground may lie this far under the box's bottom (a man
// jumping, a hazard over a dip or beside a wall); a shadow that would land lower is left out.
constexpr float kShadowDrop = 3.0f;
constexpr float kMaxShadowReach = 40.0f;
// The shadow's pixels are split in two rects when those cover at most this share of the one rect around all.
constexpr float kShadowSplitShare = 0.8f;
// The sun's glow in the sky fades out over rays this far (a sine) below the horizon, so that lower down
// the sky is just the fog's colour.
constexpr float kHorizonFade = 0.02f;
// The sky's grid: its colour is worked out at the corners of these cells (rows are what the gradient needs).
constexpr int kSkyColumns = 4;
constexpr int kSkyRows = 12;
// Large meshes are kept as runs of this many indices (unless they bring runs of their own, as the course
// does), each culled and shadowed on its own.
constexpr size_t kChunkIndices = 3 * 1024;
// A coarser list of a chunk's triangles is drawn where the fine surface strays from it by at most this
// many pixels.
constexpr float kDetailTolerance = 0.5f;
// A software rasteriser's threads start on a frame's triangles only when they are flushed to it: handed
// over every this many, they fill pixels while the game's thread still shades and bins the rest.
constexpr int kFlushTriangles = 2000;
static_assert(sizeof(Vector4) == 16, "the samples are uploaded as std140 vec4s");

// GL objects owned by a shared_ptr so they go with the mesh or texture they belong to.
struct GlMesh {
    const Mesh* owner = nullptr;
    uint64_t version = 0;
    GLuint vao = 0, buffers[6] = {};
    GLenum indexType = GL_UNSIGNED_SHORT;
    struct Span {
        size_t offset = 0; // bytes into the index buffer
        GLsizei count = 0; // indices
    };
    // A chunk's triangles at one level of detail, by the parts of the course's paint; a chunk that is not
    // split holds them all in the edge part, whose program paints the whole pattern.
    struct Indices {
        Span paint[CourseParts::kCount];
        float error = 0; // how far the fine surface strays from these triangles (the mesh's units)
    };
    // A run of a sub-mesh's triangles, with the box around them and coarser lists over the same surface
    // (each level's lists follow one another in the buffer part by part, so same-level neighbours join).
    struct Chunk {
        Indices fine;
        Bounds bounds;
        std::vector<Indices> coarser;
    };
    struct SubMesh {
        size_t offset = 0;
        GLsizei count = 0;
        std::vector<Chunk> chunks; // together, the whole sub-mesh
    };
    std::vector<SubMesh> subMeshes;
    ~GlMesh() {
        if (!g_contextAlive) return;
        glDeleteBuffers(6, buffers);
        glDeleteVertexArrays(1, &vao);
    }
};

struct GlTexture {
    const Texture* owner = nullptr;
    uint64_t version = 0;
    GLuint texture = 0;
    GLuint fbo = 0, depth = 0; // render textures
    int width = 0, height = 0;
    ~GlTexture() {
        if (!g_contextAlive) return;
        glDeleteTextures(1, &texture);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depth);
    }
};

// OpenGL ES contexts (WebGL 2, phones) take the same shader bodies under their own version line.
bool IsEsContext() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::string_view(version).starts_with("OpenGL ES");
}

GLuint Compile(GLenum type, const char* body, const char* name, const char* defines, const char* common) {
    static const bool es = IsEsContext();
    GLuint s = glCreateShader(type);
    const char* parts[4] = {es ? GlShaders::kVersionEs : GlShaders::kVersion, defines, common ? common : "", body};
    glShaderSource(s, 4, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader '") + name + "' does not compile: " + log);
    }
    return s;
}

class Program {
public:
    Program() = default;
    // `common` goes in front of the fragment program; `defines` (whole lines) in front of both.
    Program(const char* vs, const char* fs, const char* name, const char* common = nullptr, const char* defines = "") {
        GLuint v = Compile(GL_VERTEX_SHADER, vs, name, defines, nullptr),
               f = Compile(GL_FRAGMENT_SHADER, fs, name, defines, common);
        id_ = glCreateProgram();
        glAttachShader(id_, v);
        glAttachShader(id_, f);
        glLinkProgram(id_);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(id_, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetProgramInfoLog(id_, sizeof log, nullptr, log);
            throw std::runtime_error(std::string("shader '") + name + "' does not link: " + log);
        }
    }
    GLuint id() const { return id_; }
    GLint Loc(const char* name) {
        auto it = locations_.find(name);
        if (it == locations_.end()) it = locations_.emplace(name, glGetUniformLocation(id_, name)).first;
        return it->second;
    }
    void Use() const { glUseProgram(id_); }
    void Mat4(const char* n, const Matrix4x4& m) { glUniformMatrix4fv(Loc(n), 1, GL_FALSE, m.m); }
    void Vec3(const char* n, const Vector3& v) { glUniform3f(Loc(n), v.x, v.y, v.z); }
    void Rgb(const char* n, const Color& c) { glUniform3f(Loc(n), c.r, c.g, c.b); }
    void Rgba(const char* n, const Color& c) { glUniform4f(Loc(n), c.r, c.g, c.b, c.a); }
    void Float(const char* n, float f) { glUniform1f(Loc(n), f); }
    void Int(const char* n, int i) { glUniform1i(Loc(n), i); }

private:
    GLuint id_ = 0;
    std::map<std::string, GLint> locations_;
};

Matrix4x4 NormalMatrix(const Matrix4x4& model) { return model.inverse().transpose(); }

// An off-screen colour + depth target, multisampled or not.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0, colorTexture = 0;
    int width = 0, height = 0, samples = 0;
    void Release() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &colorTexture);
        *this = Target();
    }
    void Ensure(int w, int h, int s, bool withDepth) {
        if (fbo && w == width && h == height && s == samples) return;
        Release();
        width = w;
        height = h;
        samples = s;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (s > 1) {
            glGenRenderbuffers(1, &color);
            glBindRenderbuffer(GL_RENDERBUFFER, color);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        } else {
            glGenTextures(1, &colorTexture);
            glBindTexture(GL_TEXTURE_2D, colorTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
        }
        if (withDepth) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            if (s > 1)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the off-screen render target is incomplete");
    }
};

// Where part `paint` of the course's paint lies in a run's list; a list not split into parts is all edge.
std::pair<size_t, size_t> PaintRange(const MeshRun::Level& level, int paint) {
    const std::vector<int>& ends = level.partEnds;
    if (ends.empty()) return {0, paint == CourseParts::kEdge ? level.triangles.size() : 0};
    if (paint >= static_cast<int>(ends.size())) return {0, 0};
    const auto p = static_cast<size_t>(paint);
    return {p == 0 ? 0 : static_cast<size_t>(ends[p - 1]), static_cast<size_t>(ends[p])};
}

// How a chunk of an opaque item is drawn: not at all (out of view), without or with the shadow map, or both.
enum class Part : uint8_t { Hidden, Plain, Shadowed, Both };

class GlDevice final : public RenderDevice {
public:
    GlDevice() {
        // Built without, with one and with two cascades: with one, no pixel interpolates the second's position.
        const std::string shadows[3] = {"", "#define SHADOWS\n", "#define SHADOWS\n#define TWO_CASCADES\n"};
        for (int map = 0; map < 2; ++map)
            for (int shadowed = 0; shadowed < 3; ++shadowed)
                lit_[map][shadowed] = Program(
                    GlShaders::kMeshVertex, GlShaders::kLitFragment, "Lit", GlShaders::kLightingCommon,
                    (std::string("#define LIT\n") + (map ? "#define BASE_MAP\n" : "") + shadows[shadowed]).c_str());
        const char* paints[CourseParts::kCount] = {"#define FLOOR_PAINT\n", "", "#define WALL_PAINT\n"};
        for (int paint = 0; paint < CourseParts::kCount; ++paint)
            for (int shadowed = 0; shadowed < 3; ++shadowed)
                course_[paint][shadowed] =
                    Program(GlShaders::kMeshVertex, GlShaders::kCourseFragment, "Course", GlShaders::kLightingCommon,
                            (std::string("#define COURSE\n") + paints[paint] + shadows[shadowed]).c_str());
        sky_ = Program(GlShaders::kSkyVertex, GlShaders::kSkyFragment, "Sky");
        unlit_[0] = Program(GlShaders::kMeshVertex, GlShaders::kUnlitFragment, "Unlit");
        unlit_[1] = Program(GlShaders::kMeshVertex, GlShaders::kUnlitFragment, "Unlit", nullptr, "#define BASE_MAP\n");
        depth_ = Program(GlShaders::kDepthVertex, GlShaders::kDepthFragment, "ShadowDepth");
        ui_ = Program(GlShaders::kUiVertex, GlShaders::kUiFragment, "UI");
        blur_ = Program(GlShaders::kUiVertex, GlShaders::kBlurFragment, "Blur");
        glGenVertexArrays(1, &uiVao_);
        glGenBuffers(1, &uiVbo_);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, color)));
        CreateSkyGrid();
        glGenBuffers(1, &samplesBuffer_);
        glBindBuffer(GL_UNIFORM_BUFFER, samplesBuffer_);
        glBufferData(GL_UNIFORM_BUFFER, kMaxBlurSamples * sizeof(Vector4), nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        glUniformBlockBinding(blur_.id(), glGetUniformBlockIndex(blur_.id(), "BlurSamples"), kBlurSamplesBinding);
    }

    ~GlDevice() override {
        if (!g_contextAlive) return;
        scene_.Release();
        resolve_.Release();
        if (frameDrawn_) glDeleteSync(frameDrawn_);
        glDeleteFramebuffers(1, &shadowFbo_);
        glDeleteTextures(1, &shadowMap_);
        glDeleteBuffers(1, &samplesBuffer_);
        glDeleteBuffers(1, &uiVbo_);
        glDeleteVertexArrays(1, &uiVao_);
        glDeleteBuffers(1, &skyVbo_);
        glDeleteBuffers(1, &skyIbo_);
        glDeleteVertexArrays(1, &skyVao_);
        for (Program* p : {&lit_[0][0], &lit_[0][1], &lit_[0][2], &lit_[1][0], &lit_[1][1], &lit_[1][2], &unlit_[0],
                           &unlit_[1], &sky_, &depth_, &ui_, &blur_})
            glDeleteProgram(p->id());
        for (auto& paint : course_)
            for (Program& p : paint) glDeleteProgram(p.id());
    }

    void SetPassTiming(bool on) override { timing_ = on; }
    PassTimes passTimes() const override { return times_; }

    void SetBeforeScreen(std::function<void()> hook) override { beforeScreen_ = std::move(hook); }

    void BeginFrame(int w, int h, const PipelineAsset& pipeline) override {
        screenReached_ = false;
        times_ = {};
        Lap(nullptr);
        ++frame_;
        screenW_ = std::max(1, w);
        screenH_ = std::max(1, h);
        pipeline_ = pipeline;
        float scale = std::clamp(pipeline.renderScale, 0.05f, 2.0f);
        int samples = pipeline.msaaSampleCount == 2 || pipeline.msaaSampleCount == 4 ? pipeline.msaaSampleCount : 1;
        GLint maxSamples = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::min(samples, static_cast<int>(maxSamples));
        direct_ = samples == 1 && scale >= kDirectScale && scale <= 1.0f;
        if (direct_) scale = 1;
        int tw = std::max(1, static_cast<int>(std::lround(screenW_ * scale)));
        int th = std::max(1, static_cast<int>(std::lround(screenH_ * scale)));
        if (direct_)
            scene_.Release();
        else
            scene_.Ensure(tw, th, samples, true);
        if (samples > 1)
            resolve_.Ensure(tw, th, 1, false);
        else
            resolve_.Release();
        // Nothing drawn where no camera draws: black, like an empty screen. The clear waits for the first
        // camera on the screen, which usually clears it all itself: a software rasteriser pays for every
        // clear of the whole frame.
        screenCleared_ = false;
        Lap(&times_.opaque);
    }

    void RenderCamera(const CameraFrame& f, const SceneLighting& lighting) override {
        const CameraView& v = f.view;
        int shadowCascades = 0;
        Matrix4x4 shadowMatrices[2];
        float cascadeFar[2] = {0, 0};
        if (lighting.light.enabled && lighting.light.shadows && !f.shadowCasters.empty())
            shadowCascades = RenderShadows(f, lighting.light, shadowMatrices, cascadeFar);
        Lap(&times_.shadow);

        int w = 0, h = 0;
        BindCameraTarget(v, w, h);
        Matrix4x4 viewProj = v.projection * v.view;
        if (shadowCascades) {
            shadowRegions_ = ShadowRegions(f, lighting.light, viewProj, cascadeFar[shadowCascades - 1], w, h);
            plainRegions_ = Complement(shadowRegions_, w, h);
        } else {
            shadowRegions_.clear();
            plainRegions_.clear();
        }
        GLbitfield clear = 0;
        if (v.clearFlags == CameraClearFlags::SolidColor) {
            glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, v.clearColor.a);
            clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        } else if (v.clearFlags == CameraClearFlags::Skybox) {
            glClearColor(lighting.fog.color.r, lighting.fog.color.g, lighting.fog.color.b, 1);
            clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        } else if (v.clearFlags == CameraClearFlags::Depth) {
            clear = GL_DEPTH_BUFFER_BIT;
        }
        glDepthMask(GL_TRUE);
        if (!v.target) {
            if (clear != (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)) ClearScreen();
            screenCleared_ = true;
        }
        if (clear) glClear(clear);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW); // clockwise front faces: the left-handed convention of our meshes
        glDisable(GL_BLEND);
        for (const DrawItem& item : f.opaque)
            DrawOpaque(item, v, viewProj, lighting, shadowCascades, shadowMatrices, cascadeFar, w, h);
        if (v.clearFlags == CameraClearFlags::Skybox) DrawSky(viewProj, lighting, w, h);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const DrawItem& item : f.transparent) {
            // Blended pixels cannot be drawn twice, so an item that may be shadowed anywhere is shadowed all over.
            bool shadowed = item.receiveShadows && Touches(ItemPixels(item, viewProj, w, h), shadowRegions_);
            DrawMesh(item, v, viewProj, lighting, shadowed ? shadowCascades : 0, shadowMatrices, cascadeFar);
        }
        glDepthMask(GL_TRUE);
        Lap(&times_.opaque);
        for (const UiDrawList* canvas : f.canvases) DrawUi(*canvas, w, h);
        if (v.target && v.target->useMipMap && v.target->autoGenerateMips) {
            GlTexture& t = TextureFor(*v.target);
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glGenerateMipmap(GL_TEXTURE_2D);
        }
        Lap(&times_.ui);
    }

    void DrawOverlay(const UiDrawList& canvas) override {
        if (!screenCleared_) ClearScreen();
        if (!resolved_) ResolveToScreen();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DrawUi(canvas, screenW_, screenH_);
        Lap(&times_.ui);
    }

    void EndFrame() override {
        if (!screenCleared_) ClearScreen();
        if (!resolved_) ResolveToScreen();
        resolved_ = false;
        if (frameDrawn_) glDeleteSync(frameDrawn_);
        frameDrawn_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }

    void Flush() override {
        glFlush();
        unflushedTriangles_ = 0;
    }

    bool WaitForFrame(double seconds) override {
        if (!frameDrawn_) return true;
        const auto ns = static_cast<GLuint64>(std::clamp(seconds, 0.0, 1.0) * 1e9);
        return glClientWaitSync(frameDrawn_, GL_SYNC_FLUSH_COMMANDS_BIT, ns) != GL_TIMEOUT_EXPIRED;
    }

    bool ReadScreen(std::vector<uint8_t>& rgba, int& w, int& h) override {
        w = screenW_;
        h = screenH_;
        std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        rgba.resize(rows.size());
        size_t stride = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            std::copy_n(rows.data() + static_cast<size_t>(h - 1 - y) * stride, stride,
                        rgba.data() + static_cast<size_t>(y) * stride);
        return true;
    }

private:
    // The frame's target (the window or the scaled scene) to black, depth to far.
    void ClearScreen() {
        int w = 0, h = 0;
        BindFrameTarget(w, h);
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        screenCleared_ = true;
    }

    void ResolveToScreen() {
        if (direct_) {
            resolved_ = true;
            return;
        }
        GLuint source = scene_.fbo;
        if (scene_.samples > 1) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.fbo);
            glBlitFramebuffer(0, 0, scene_.width, scene_.height, 0, 0, scene_.width, scene_.height, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            source = resolve_.fbo;
        }
        ReachScreen();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        bool same = scene_.width == screenW_ && scene_.height == screenH_;
        glBlitFramebuffer(0, 0, scene_.width, scene_.height, 0, 0, screenW_, screenH_, GL_COLOR_BUFFER_BIT,
                          same ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        resolved_ = true;
        Lap(&times_.resolve);
    }

    // Before this frame's first drawing into the window's image: binding it as the frame's own target, or
    // the resolve into it (the overlay and the frame's end come after one of the two).
    void ReachScreen() {
        if (screenReached_) return;
        screenReached_ = true;
        if (beforeScreen_) beforeScreen_();
    }

    // With pass timing on: waits for the GPU and adds the time since the last lap to `pass` (none: restart).
    void Lap(double* pass) {
        if (!timing_) return;
        glFinish();
        auto now = std::chrono::steady_clock::now();
        if (pass) *pass += std::chrono::duration<double, std::milli>(now - lapStart_).count();
        lapStart_ = now;
    }

    void BindCameraTarget(const CameraView& v, int& w, int& h) {
        if (v.target) {
            GlTexture& t = TextureFor(*v.target);
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            w = t.width;
            h = t.height;
            glViewport(0, 0, w, h);
        } else {
            BindFrameTarget(w, h);
        }
    }

    // The frame's own target: the window, or the scene drawn scaled or anti-aliased.
    void BindFrameTarget(int& w, int& h) {
        if (direct_) ReachScreen();
        glBindFramebuffer(GL_FRAMEBUFFER, direct_ ? 0 : scene_.fbo);
        w = direct_ ? screenW_ : scene_.width;
        h = direct_ ? screenH_ : scene_.height;
        glViewport(0, 0, w, h);
    }

    // Fits each cascade's light-space square around a sphere enclosing its slice of the view; returns the
    // number of cascades drawn.
    int RenderShadows(const CameraFrame& f, const MainLightData& light, Matrix4x4 (&matrices)[2],
                      float (&cascadeFar)[2]) {
        const CameraView& v = f.view;
        int count = pipeline_.shadowCascadeCount == 2 ? 2 : 1;
        float maxDist = std::min(pipeline_.shadowDistance, v.farClip);
        if (maxDist <= v.nearClip) return 0;
        float splits[3] = {v.nearClip, count == 2 ? v.nearClip + (maxDist - v.nearClip) * 0.33f : maxDist, maxDist};
        EnsureShadowMap(count);
        Quaternion lightRot = Quaternion::LookRotation(
            light.direction, std::fabs(light.direction.y) > 0.99f ? Vector3::forward() : Vector3::up());
        Vector3 right = v.forward.y > 0.999f || v.forward.y < -0.999f
                            ? Vector3::right()
                            : Vector3::Cross(Vector3::up(), v.forward).normalized();
        Vector3 up = Vector3::Cross(v.forward, right);
        Matrix4x4 lightViewProj[2];
        for (int c = 0; c < count; ++c) {
            Vector3 corners[8];
            for (int k = 0; k < 2; ++k) {
                float d = splits[c + k];
                float hh = v.orthographic ? v.orthographicSize : d * std::tan(v.fieldOfView * Mathf::Deg2Rad * 0.5f);
                float hw = hh * v.aspect;
                Vector3 center = v.position + v.forward * d;
                for (int i = 0; i < 4; ++i)
                    corners[k * 4 + i] = center + right * (i & 1 ? hw : -hw) + up * (i & 2 ? hh : -hh);
            }
            Vector3 sphere;
            for (auto& p : corners) sphere += p;
            sphere /= 8.0f;
            float radius = 0;
            for (auto& p : corners) radius = std::max(radius, Vector3::Distance(p, sphere));
            radius = std::ceil(radius * 16.0f) / 16.0f; // steady size while the camera turns
            // Snap the centre to whole shadow texels so that edges do not crawl as the camera moves.
            Matrix4x4 rotInv = Matrix4x4::Rotate(Quaternion::Inverse(lightRot));
            Vector3 ls = rotInv.MultiplyPoint3x4(sphere);
            float texel = 2 * radius / shadowRes_;
            ls.x = std::floor(ls.x / texel) * texel;
            ls.y = std::floor(ls.y / texel) * texel;
            Matrix4x4 lightView = Matrix4x4::TRS(lightRot * ls, lightRot, Vector3::one()).inverse();
            float back = radius + std::max(maxDist, 50.0f); // casters between the light and the slice
            Matrix4x4 lightProj = Matrix4x4::Ortho(-radius, radius, -radius, radius, -back, radius);
            lightViewProj[c] = lightProj * lightView;
            // Clip space → this cascade's square of the atlas.
            Matrix4x4 bias = Matrix4x4::identity();
            bias(0, 0) = 0.5f / count;
            bias(0, 3) = (0.5f + c) / count;
            bias(1, 1) = 0.5f;
            bias(1, 3) = 0.5f;
            bias(2, 2) = 0.5f;
            bias(2, 3) = 0.5f;
            matrices[c] = bias * lightViewProj[c];
            cascadeFar[c] = splits[c + 1];
        }
        PlaceCasters(f.shadowCasters, matrices, count);
        // A camera that sees what the previous one of this frame saw (the backdrop's grab copies the main
        // camera) finds the same map already drawn.
        ShadowKey key{frame_, count, f.view.camera ? f.view.camera->cullingMask : -1, f.shadowCasters.size(), {}};
        for (int c = 0; c < count; ++c) key.matrices[c] = matrices[c];
        if (key == lastShadows_) return count;
        lastShadows_ = key;

        // Only the casters' part of each square is drawn (the filter's taps reach a texel and a half past a
        // receiver's position): receivers elsewhere do not read the map.
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE); // thin and open meshes cast from both sides
        glDisable(GL_BLEND);
        if (shadowMapUndefined_) {
            glDisable(GL_SCISSOR_TEST);
            glClear(GL_DEPTH_BUFFER_BIT);
            shadowMapUndefined_ = false;
        }
        glEnable(GL_SCISSOR_TEST);
        for (const PixelRect& r : writtenTexels_) {
            Scissor(r);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        writtenTexels_.clear();
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        depth_.Use();
        for (int c = 0; c < count; ++c) {
            const Vector4& r = shadowRects_[c];
            if (r.x > r.z) continue; // no caster in this square
            int mapWidth = shadowRes_ * count;
            int x0 = std::clamp(static_cast<int>(std::floor(r.x * mapWidth)) - 2, c * shadowRes_, (c + 1) * shadowRes_);
            int x1 = std::clamp(static_cast<int>(std::ceil(r.z * mapWidth)) + 2, c * shadowRes_, (c + 1) * shadowRes_);
            int y0 = std::clamp(static_cast<int>(std::floor(r.y * shadowRes_)) - 2, 0, shadowRes_);
            int y1 = std::clamp(static_cast<int>(std::ceil(r.w * shadowRes_)) + 2, 0, shadowRes_);
            if (x0 >= x1 || y0 >= y1) continue;
            const PixelRect drawn{x0, y0, x1, y1};
            Scissor(drawn);
            glViewport(c * shadowRes_, 0, shadowRes_, shadowRes_);
            depth_.Mat4("uViewProj", lightViewProj[c]);
            for (size_t i = 0; i < f.shadowCasters.size(); ++i) {
                if (!casters_[i].inCascade[c]) continue;
                const DrawItem& item = f.shadowCasters[i];
                GlMesh& m = MeshFor(*item.mesh);
                if (static_cast<size_t>(item.subMesh) >= m.subMeshes.size()) continue;
                depth_.Mat4("uModel", item.model);
                glBindVertexArray(m.vao);
                const GlMesh::SubMesh& sub = m.subMeshes[static_cast<size_t>(item.subMesh)];
                glDrawElements(GL_TRIANGLES, sub.count, m.indexType, reinterpret_cast<void*>(sub.offset));
                writtenTexels_.push_back(casters_[i].texels[c].Intersect(drawn));
            }
        }
        MergeOverlapping(writtenTexels_);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
        return count;
    }

    // Each caster's box in the world and in each cascade's square of the map. The squares' caster rects
    // (min x, min y, max x, max y), widened by the filter's reach, tell receivers where to read the map;
    // casters outside a square are not drawn into it.
    void PlaceCasters(const std::vector<DrawItem>& casters, const Matrix4x4 (&toMap)[2], int cascades) {
        casters_.resize(casters.size());
        float margin = 2.0f / shadowRes_;
        for (int c = 0; c < cascades; ++c) shadowRects_[c] = {1e9f, 1e9f, -1e9f, -1e9f};
        for (size_t i = 0; i < casters.size(); ++i) {
            PlacedCaster& placed = casters_[i];
            BoxCorners(casters[i].mesh->bounds(), casters[i].model, placed.corners);
            placed.inCascade[0] = placed.inCascade[1] = false;
            for (int c = 0; c < cascades; ++c) {
                Vector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
                for (const Vector3& corner : placed.corners) {
                    Vector3 p = toMap[c].MultiplyPoint(corner);
                    lo = Vector2(std::min(lo.x, p.x), std::min(lo.y, p.y));
                    hi = Vector2(std::max(hi.x, p.x), std::max(hi.y, p.y));
                }
                float left = static_cast<float>(c) / cascades, right = static_cast<float>(c + 1) / cascades;
                if (hi.x < left || lo.x > right || hi.y < 0 || lo.y > 1) continue;
                placed.inCascade[c] = true;
                // A texel more on each side than the box reaches: its triangles cannot write outside.
                const float mapWidth = static_cast<float>(shadowRes_ * cascades),
                            mapHeight = static_cast<float>(shadowRes_);
                placed.texels[c] = {static_cast<int>(std::floor(lo.x * mapWidth)) - 1,
                                    static_cast<int>(std::floor(lo.y * mapHeight)) - 1,
                                    static_cast<int>(std::ceil(hi.x * mapWidth)) + 1,
                                    static_cast<int>(std::ceil(hi.y * mapHeight)) + 1};
                Vector4& r = shadowRects_[c];
                r = {std::min(r.x, lo.x - margin), std::min(r.y, lo.y - margin), std::max(r.z, hi.x + margin),
                     std::max(r.w, hi.y + margin)};
            }
        }
    }

    // The pixels of the camera's target on which a shadow can fall: each caster in the map swept along the
    // light until it is kShadowDrop below its own bottom, up to the shadow distance; in one rect, or two
    // apart (the man and a rival far from him) when they cover much less.
    std::vector<PixelRect> ShadowRegions(const CameraFrame& f, const MainLightData& light, const Matrix4x4& viewProj,
                                         float shadowEnd, int w, int h) const {
        std::vector<PixelRect> hulls;
        // How steeply the light falls (the sine of its elevation), kept off zero for a light near the horizon.
        float descent = std::max(0.2f, -light.direction.normalized().y);
        for (size_t i = 0; i < f.shadowCasters.size(); ++i) {
            const PlacedCaster& placed = casters_[i];
            if (!placed.inCascade[0] && !placed.inCascade[1]) continue;
            float nearest = 1e30f, bottom = 1e30f, top = -1e30f;
            for (const Vector3& corner : placed.corners) {
                nearest = std::min(nearest, Vector3::Dot(corner - f.view.position, f.view.forward));
                bottom = std::min(bottom, corner.y);
                top = std::max(top, corner.y);
            }
            float reach = std::min(kMaxShadowReach, (top - bottom + kShadowDrop) / descent);
            if (nearest - reach > shadowEnd) continue;
            hulls.push_back(ShadowHull(placed.corners, light.direction, reach, viewProj, w, h));
        }
        return CoverInOneOrTwo(std::move(hulls), kShadowSplitShare);
    }

    static bool Touches(const PixelRect& r, const std::vector<PixelRect>& regions) {
        return std::any_of(regions.begin(), regions.end(), [&](const PixelRect& q) { return !r.Intersect(q).empty(); });
    }

    static PixelRect ItemPixels(const DrawItem& item, const Matrix4x4& viewProj, int w, int h) {
        Vector3 corners[8];
        BoxCorners(item.mesh->bounds(), item.model, corners);
        return ProjectHull(std::vector<Vector3>(corners, corners + 8), viewProj, w, h);
    }

    // An opaque item is drawn chunk by chunk (chunks out of view are left out) and reads the shadow map
    // only on the pixels where a shadow can fall. A chunk that lies partly there is drawn shadowed within
    // those pixels and unshadowed in each region of the rest of the target that it reaches, so no pixel is
    // rasterised twice.
    void DrawOpaque(const DrawItem& item, const CameraView& v, const Matrix4x4& viewProj, const SceneLighting& lighting,
                    int cascades, const Matrix4x4 (&shadow)[2], const float (&cascadeFar)[2], int w, int h) {
        GlMesh& m = MeshFor(*item.mesh);
        if (static_cast<size_t>(item.subMesh) >= m.subMeshes.size()) return;
        const GlMesh::SubMesh& sub = m.subMeshes[static_cast<size_t>(item.subMesh)];
        bool mayShadow = cascades > 0 && item.receiveShadows && !shadowRegions_.empty();
        parts_.assign(sub.chunks.size(), Part::Hidden);
        chunkPixels_.resize(sub.chunks.size());
        levels_.assign(sub.chunks.size(), {});
        bool shadowed = false, plain = false, painted[CourseParts::kCount] = {};
        // Pixels a unit of the mesh covers one world unit ahead of the camera (at any distance in an
        // orthographic view).
        float modelScale = std::max({Vector3(item.model(0, 0), item.model(1, 0), item.model(2, 0)).magnitude(),
                                     Vector3(item.model(0, 1), item.model(1, 1), item.model(2, 1)).magnitude(),
                                     Vector3(item.model(0, 2), item.model(1, 2), item.model(2, 2)).magnitude()});
        float pixelsPerUnit = std::fabs(v.projection(1, 1)) * static_cast<float>(h) * 0.5f * modelScale;
        for (size_t c = 0; c < sub.chunks.size(); ++c) {
            const GlMesh::Chunk& chunk = sub.chunks[c];
            Vector3 corners[8];
            BoxCorners(chunk.bounds, item.model, corners);
            PixelRect pixels = ProjectHull(std::vector<Vector3>(corners, corners + 8), viewProj, w, h);
            if (pixels.empty()) continue;
            chunkPixels_[c] = pixels;
            levels_[c] = chunk.fine;
            if (!chunk.coarser.empty()) {
                float nearest = 1e30f;
                for (const Vector3& corner : corners)
                    nearest = std::min(nearest, Vector3::Dot(corner - v.position, v.forward));
                float scale = v.orthographic ? pixelsPerUnit : pixelsPerUnit / std::max(nearest, v.nearClip);
                if (nearest > v.nearClip || v.orthographic)
                    for (const GlMesh::Indices& coarse : chunk.coarser)
                        if (coarse.error * scale <= kDetailTolerance) levels_[c] = coarse;
            }
            Part& part = parts_[c];
            if (!mayShadow || !Touches(pixels, shadowRegions_))
                part = Part::Plain;
            else
                part = std::any_of(shadowRegions_.begin(), shadowRegions_.end(),
                                   [&](const PixelRect& r) { return r.Contains(pixels); })
                           ? Part::Shadowed
                           : Part::Both;
            shadowed = shadowed || part != Part::Plain;
            plain = plain || part != Part::Shadowed;
            for (int paint = 0; paint < CourseParts::kCount; ++paint)
                painted[paint] = painted[paint] || levels_[c].paint[paint].count > 0;
        }
        for (int paint = 0; paint < CourseParts::kCount; ++paint) {
            if (!painted[paint]) continue;
            if (shadowed && UseMaterial(item, v, viewProj, lighting, cascades, shadow, cascadeFar, paint)) {
                glEnable(GL_SCISSOR_TEST);
                for (const PixelRect& region : shadowRegions_) {
                    Scissor(region);
                    DrawChunks(m, sub, {Part::Shadowed, Part::Both}, paint, &region);
                }
                glDisable(GL_SCISSOR_TEST);
            }
            if (plain && UseMaterial(item, v, viewProj, lighting, 0, shadow, cascadeFar, paint)) {
                DrawChunks(m, sub, {Part::Plain, Part::Plain}, paint);
                glEnable(GL_SCISSOR_TEST);
                for (const PixelRect& region : plainRegions_) {
                    Scissor(region);
                    DrawChunks(m, sub, {Part::Both, Part::Both}, paint, &region);
                }
                glDisable(GL_SCISSOR_TEST);
            }
        }
        glBindVertexArray(0);
    }

    static void Scissor(const PixelRect& r) { glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0); }

    // The triangles in part `paint` of the chunks whose part is one of `wanted` (and that reach into `region`,
    // if given), each at its level of detail; neighbours that follow one another in the index buffer in one
    // call.
    void DrawChunks(const GlMesh& m, const GlMesh::SubMesh& sub, std::initializer_list<Part> wanted, int paint,
                    const PixelRect* region = nullptr) {
        glBindVertexArray(m.vao);
        size_t indexBytes = m.indexType == GL_UNSIGNED_INT ? 4 : 2;
        auto matches = [&](size_t c) {
            return std::find(wanted.begin(), wanted.end(), parts_[c]) != wanted.end() &&
                   (!region || !chunkPixels_[c].Intersect(*region).empty());
        };
        for (size_t c = 0; c < sub.chunks.size();) {
            if (!matches(c)) {
                ++c;
                continue;
            }
            size_t offset = levels_[c].paint[paint].offset;
            GLsizei count = 0;
            for (; c < sub.chunks.size() && matches(c) &&
                   levels_[c].paint[paint].offset == offset + static_cast<size_t>(count) * indexBytes;
                 ++c)
                count += levels_[c].paint[paint].count;
            if (count <= 0) continue;
            glDrawElements(GL_TRIANGLES, count, m.indexType, reinterpret_cast<void*>(offset));
            unflushedTriangles_ += count / 3;
            if (unflushedTriangles_ >= kFlushTriangles) Flush();
        }
    }

    void EnsureShadowMap(int cascades) {
        // The asset's resolution per cascade, within what the GPU can hold side by side.
        GLint maxSize = 2048;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        int res = std::clamp(pipeline_.mainLightShadowmapResolution, 256, static_cast<int>(maxSize) / cascades);
        if (shadowMap_ && shadowCascades_ == cascades && shadowRes_ == res) return;
        shadowRes_ = res;
        if (shadowMap_) {
            glDeleteFramebuffers(1, &shadowFbo_);
            glDeleteTextures(1, &shadowMap_);
        }
        shadowCascades_ = cascades;
        shadowMapUndefined_ = true;
        writtenTexels_.clear();
        glGenTextures(1, &shadowMap_);
        glBindTexture(GL_TEXTURE_2D, shadowMap_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowRes_ * cascades, shadowRes_, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the shadow map target is incomplete");
    }

    void DrawMesh(const DrawItem& item, const CameraView& v, const Matrix4x4& viewProj, const SceneLighting& lighting,
                  int cascades, const Matrix4x4 (&shadow)[2], const float (&cascadeFar)[2]) {
        GlMesh& m = MeshFor(*item.mesh);
        if (static_cast<size_t>(item.subMesh) >= m.subMeshes.size()) return;
        if (!UseMaterial(item, v, viewProj, lighting, cascades, shadow, cascadeFar)) return;
        glBindVertexArray(m.vao);
        const GlMesh::SubMesh& sub = m.subMeshes[static_cast<size_t>(item.subMesh)];
        glDrawElements(GL_TRIANGLES, sub.count, m.indexType, reinterpret_cast<void*>(sub.offset));
        glBindVertexArray(0);
    }

    // Puts the program of the item's material in use with its uniforms (the shadow map's with cascades
    // above 0; for the course, the program of the part of its paint); false for materials that belong on
    // canvases.
    bool UseMaterial(const DrawItem& item, const CameraView& v, const Matrix4x4& viewProj,
                     const SceneLighting& lighting, int cascades, const Matrix4x4 (&shadow)[2],
                     const float (&cascadeFar)[2], int paint = CourseParts::kEdge) {
        const Material& mat = *item.material;
        bool course = mat.shader() == Shaders::Course;
        bool lit = course || mat.shader() == Shaders::Lit;
        if (!lit && mat.shader() != Shaders::Unlit) return false;
        int shadowed = lit && cascades > 0 ? (cascades > 1 ? 2 : 1) : 0;
        const Texture* baseMap = course ? nullptr : mat.GetTexture("_BaseMap").get();
        int map = baseMap ? 1 : 0;
        Program& p = course ? course_[paint][shadowed] : lit ? lit_[map][shadowed] : unlit_[map];
        p.Use();
        p.Mat4("uModel", item.model);
        p.Mat4("uViewProj", viewProj);
        Matrix4x4 n = NormalMatrix(item.model);
        float n3[9] = {n(0, 0), n(1, 0), n(2, 0), n(0, 1), n(1, 1), n(2, 1), n(0, 2), n(1, 2), n(2, 2)};
        glUniformMatrix3fv(p.Loc("uNormalMatrix"), 1, GL_FALSE, n3);
        p.Rgba("uBaseColor", mat.HasProperty("_BaseColor") ? mat.GetColor("_BaseColor") : Color::white());
        if (baseMap) {
            BindTexture(0, baseMap);
            p.Int("uBaseMap", 0);
        }
        p.Vec3("uCameraPos", v.position);
        p.Int("uFogOn", lighting.fog.enabled ? 1 : 0);
        p.Rgb("uFogColor", lighting.fog.color);
        p.Float("uFogDensity", lighting.fog.density);
        if (course) {
            auto colorOr = [&](const char* n, Color c) { return mat.HasProperty(n) ? mat.GetColor(n) : c; };
            auto floatOr = [&](const char* n, float f) { return mat.HasProperty(n) ? mat.GetFloat(n) : f; };
            p.Rgb("uWallColor", colorOr("_WallColor", mat.GetColor("_BaseColor")));
            p.Rgb("uLipColor", colorOr("_LipColor", Color::white()));
            p.Rgb("uLineColor", colorOr("_LineColor", Color::white()));
            Vector3 lengths(std::max(0.5f, floatOr("_LaneSpacing", 3)), std::max(0.5f, floatOr("_DashLength", 4)),
                            std::max(0.5f, floatOr("_BandLength", 6)));
            glUniform4f(p.Loc("uPattern"), lengths.x, lengths.y, lengths.z,
                        Mathf::Clamp(floatOr("_LipWidth", 0.05f), 0.0f, 0.5f));
            glUniform3f(p.Loc("uPatternInverse"), 1 / lengths.x, 1 / lengths.y, 1 / lengths.z);
        } else if (lit) {
            Color emission = mat.HasProperty("_EmissionColor") ? mat.GetColor("_EmissionColor") : Color::black();
            p.Float("uMetallic", Mathf::Clamp01(mat.GetFloat("_Metallic")));
            p.Rgb("uEmission", emission);
            p.Rgb("uRimColor", mat.HasProperty("_RimColor") ? mat.GetColor("_RimColor") : Color::black());
        }
        if (lit) {
            p.Vec3("uLightDir", lighting.light.direction.normalized());
            p.Rgb("uLightColor", lighting.light.enabled ? lighting.light.color : Color::black());
            p.Rgb("uAmbient", lighting.ambient);
            p.Rgb("uAmbientGround", lighting.ambientGround);
        }
        if (shadowed) {
            p.Vec3("uCameraForward", v.forward);
            p.Mat4("uShadowMatrix0", shadow[0]);
            p.Mat4("uShadowMatrix1", shadow[1]);
            p.Float("uCascadeFar0", cascadeFar[0]);
            p.Float("uCascadeFar1", cascadeFar[1]);
            glUniform4f(p.Loc("uShadowRect0"), shadowRects_[0].x, shadowRects_[0].y, shadowRects_[0].z,
                        shadowRects_[0].w);
            glUniform4f(p.Loc("uShadowRect1"), shadowRects_[1].x, shadowRects_[1].y, shadowRects_[1].z,
                        shadowRects_[1].w);
            p.Float("uShadowStrength", lighting.light.shadowStrength);
            p.Float("uShadowBias", lighting.light.shadowBias);
            glUniform2f(p.Loc("uShadowTexel"), 1.0f / (shadowRes_ * std::max(1, shadowCascades_)), 1.0f / shadowRes_);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadowMap_);
            p.Int("uShadowMap", 1);
            glActiveTexture(GL_TEXTURE0);
        }
        return true;
    }

    // The sky's grid, from 0 to 1 both ways; each draw stretches it over the rows that can show sky.
    void CreateSkyGrid() {
        std::vector<float> corners;
        for (int row = 0; row <= kSkyRows; ++row)
            for (int column = 0; column <= kSkyColumns; ++column)
                corners.insert(corners.end(),
                               {static_cast<float>(column) / kSkyColumns, static_cast<float>(row) / kSkyRows});
        std::vector<uint16_t> indices;
        for (int row = 0; row < kSkyRows; ++row)
            for (int column = 0; column < kSkyColumns; ++column) {
                const auto at = [](int r, int c) { return static_cast<uint16_t>(r * (kSkyColumns + 1) + c); };
                indices.insert(indices.end(), {at(row, column), at(row, column + 1), at(row + 1, column),
                                               at(row + 1, column), at(row, column + 1), at(row + 1, column + 1)});
            }
        glGenVertexArrays(1, &skyVao_);
        glGenBuffers(1, &skyVbo_);
        glGenBuffers(1, &skyIbo_);
        glBindVertexArray(skyVao_);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    }

    // The sky's grid over the rows that can show it, at the far plane. Below the horizon the sky is the
    // fog's colour the camera cleared to, so only the rows that can show more are drawn (a depth-tested
    // pixel costs a software rasteriser nearly as much as a shaded one).
    void DrawSky(const Matrix4x4& viewProj, const SceneLighting& lighting, int w, int h) {
        Matrix4x4 inv = viewProj.inverse();
        auto direction = [&](float x, float y) {
            return inv.MultiplyPoint(Vector3(x, y, 1)) - inv.MultiplyPoint(Vector3(x, y, -1));
        };
        PixelRect sky = RaysAbove(direction, -kHorizonFade, w, h);
        if (sky.empty()) return;
        // A view direction is affine in the screen position: centre + x · right + y · up.
        const Vector3 centre = direction(0, 0), right = direction(1, 0) - centre, up = direction(0, 1) - centre;
        const float rays[9] = {right.x, right.y, right.z, up.x, up.y, up.z, centre.x, centre.y, centre.z};
        sky_.Use();
        glUniformMatrix3fv(sky_.Loc("uRays"), 1, GL_FALSE, rays);
        const auto toClip = [](int pixel, int size) {
            return 2.0f * static_cast<float>(pixel) / static_cast<float>(size) - 1.0f;
        };
        glUniform4f(sky_.Loc("uRect"), toClip(sky.x0, w), toClip(sky.y0, h), toClip(sky.x1, w), toClip(sky.y1, h));
        sky_.Rgb("uZenith", lighting.sky);
        sky_.Rgb("uHorizon", lighting.fog.color);
        sky_.Vec3("uSunDir", -lighting.light.direction.normalized());
        sky_.Rgb("uSunColor", lighting.light.enabled ? lighting.light.color : Color::black());
        sky_.Float("uHorizonFade", kHorizonFade);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(skyVao_);
        glDrawElements(GL_TRIANGLES, kSkyRows * kSkyColumns * 6, GL_UNSIGNED_SHORT, nullptr);
        glBindVertexArray(0);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
    }

    void DrawUi(const UiDrawList& list, int w, int h) {
        if (list.vertices.empty()) return;
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                     list.vertices.data(), GL_STREAM_DRAW);
        for (const UiBatch& b : list.batches) {
            const Material* mat = b.material.get();
            bool blur = mat && mat->shader() == Shaders::Blur;
            Program& p = blur ? blur_ : ui_;
            p.Use();
            glUniform2f(p.Loc("uTargetSize"), list.targetSize.x, list.targetSize.y);
            BindTexture(0, b.texture.get());
            p.Int("uMainTex", 0);
            if (blur) SetBlurUniforms(p, *mat);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
        }
        glBindVertexArray(0);
        glEnable(GL_DEPTH_TEST);
    }

    void SetBlurUniforms(Program& p, const Material& mat) {
        std::vector<Vector4> samples;
        if (const auto* s = mat.FindVectorArray("_Samples")) samples = *s;
        // The shader always reads all of them; the ones a material leaves out weigh nothing.
        samples.resize(kMaxBlurSamples);
        glBindBuffer(GL_UNIFORM_BUFFER, samplesBuffer_);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(samples.size() * sizeof(Vector4)),
                        samples.data());
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        glBindBufferBase(GL_UNIFORM_BUFFER, kBlurSamplesBinding, samplesBuffer_);
        Vector4 offset;
        auto it = mat.properties().find("_ColorOffset");
        if (it != mat.properties().end()) {
            if (auto* c = std::get_if<Color>(&it->second))
                offset = {c->r, c->g, c->b, c->a};
            else if (auto* v4 = std::get_if<Vector4>(&it->second))
                offset = *v4;
        }
        glUniform4f(p.Loc("uColorOffset"), offset.x, offset.y, offset.z, offset.w);
    }

    GlMesh& MeshFor(const Mesh& mesh) {
        auto gm = std::static_pointer_cast<GlMesh>(mesh.deviceData);
        if (!gm || gm->owner != &mesh) {
            gm = std::make_shared<GlMesh>();
            gm->owner = &mesh;
            glGenVertexArrays(1, &gm->vao);
            glGenBuffers(6, gm->buffers);
            mesh.deviceData = gm;
        }
        if (gm->version != mesh.version()) Upload(*gm, mesh);
        return *gm;
    }

    static void Upload(GlMesh& gm, const Mesh& mesh) {
        gm.version = mesh.version();
        glBindVertexArray(gm.vao);
        auto attrib = [&](int slot, GLuint buffer, const void* data, size_t bytes, int comps, GLenum type, bool norm,
                          float def[4]) {
            if (bytes == 0) {
                glDisableVertexAttribArray(static_cast<GLuint>(slot));
                glVertexAttrib4f(static_cast<GLuint>(slot), def[0], def[1], def[2], def[3]);
                return;
            }
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
            glEnableVertexAttribArray(static_cast<GLuint>(slot));
            glVertexAttribPointer(static_cast<GLuint>(slot), comps, type, norm ? GL_TRUE : GL_FALSE, 0, nullptr);
        };
        size_t n = static_cast<size_t>(mesh.vertexCount());
        float zero[4] = {0, 0, 0, 1}, up[4] = {0, 1, 0, 0}, tangent[4] = {1, 0, 0, 1}, white[4] = {1, 1, 1, 1};
        attrib(0, gm.buffers[0], mesh.vertices().data(), n * sizeof(Vector3), 3, GL_FLOAT, false, zero);
        attrib(1, gm.buffers[1], mesh.normals().data(), mesh.normals().size() == n ? n * sizeof(Vector3) : 0, 3,
               GL_FLOAT, false, up);
        attrib(2, gm.buffers[2], mesh.tangents().data(), mesh.tangents().size() == n ? n * sizeof(Vector4) : 0, 4,
               GL_FLOAT, false, tangent);
        attrib(3, gm.buffers[3], mesh.uv().data(), mesh.uv().size() == n ? n * sizeof(Vector2) : 0, 2, GL_FLOAT, false,
               zero);
        attrib(4, gm.buffers[4], mesh.colors32().data(), mesh.colors32().size() == n ? n * sizeof(Color32) : 0, 4,
               GL_UNSIGNED_BYTE, true, white);
        bool wide = mesh.indexFormat() == IndexFormat::UInt32;
        gm.indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        std::vector<uint8_t> bytes;
        gm.subMeshes.clear();
        size_t indexBytes = wide ? 4 : 2;
        const std::vector<Vector3>& positions = mesh.vertices();
        auto append = [&](const int* begin, const int* end) {
            for (const int* it = begin; it != end; ++it) {
                const int i = *it;
                if (wide) {
                    auto v = static_cast<uint32_t>(i);
                    bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
                } else {
                    auto v = static_cast<uint16_t>(i);
                    bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 2);
                }
            }
        };
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            const auto& tris = mesh.GetTriangles(s);
            const std::vector<MeshRun>& runs = mesh.GetRuns(s);
            GlMesh::SubMesh& sub = gm.subMeshes.emplace_back();
            sub.offset = bytes.size();
            sub.count = static_cast<GLsizei>(tris.size());
            auto addChunk = [&](size_t first, size_t count) {
                GlMesh::Chunk& chunk = sub.chunks.emplace_back();
                chunk.fine.paint[CourseParts::kEdge] = {sub.offset + first * indexBytes, static_cast<GLsizei>(count)};
                if (count == 0) return;
                Vector3 lo = positions[static_cast<size_t>(tris[first])], hi = lo;
                for (size_t k = first; k < first + count; ++k) {
                    lo = Vector3::Min(lo, positions[static_cast<size_t>(tris[k])]);
                    hi = Vector3::Max(hi, positions[static_cast<size_t>(tris[k])]);
                }
                chunk.bounds.SetMinMax(lo, hi);
            };
            if (runs.empty())
                for (size_t first = 0; first < tris.size(); first += kChunkIndices)
                    addChunk(first, std::min(kChunkIndices, tris.size() - first));
            else
                for (const MeshRun& run : runs)
                    addChunk(static_cast<size_t>(run.firstIndex), static_cast<size_t>(run.indexCount));
            append(tris.data(), tris.data() + tris.size());
            // The regrouped fine lists, then each coarser level, part by part and run after run, so that
            // neighbours at the same level join in one call.
            auto appendPart = [&](const MeshRun::Level& level, int paint, GlMesh::Indices& indices) {
                auto [first, end] = PaintRange(level, paint);
                indices.paint[paint] = {bytes.size(), static_cast<GLsizei>(end - first)};
                indices.error = level.error;
                append(level.triangles.data() + first, level.triangles.data() + end);
            };
            for (size_t r = 0; r < runs.size(); ++r)
                if (!runs[r].fine.triangles.empty()) sub.chunks[r].fine = {};
            for (int paint = 0; paint < CourseParts::kCount; ++paint)
                for (size_t r = 0; r < runs.size(); ++r)
                    if (!runs[r].fine.triangles.empty()) appendPart(runs[r].fine, paint, sub.chunks[r].fine);
            size_t levels = 0;
            for (size_t r = 0; r < runs.size(); ++r) {
                levels = std::max(levels, runs[r].coarser.size());
                sub.chunks[r].coarser.resize(runs[r].coarser.size());
            }
            for (size_t level = 0; level < levels; ++level)
                for (int paint = 0; paint < CourseParts::kCount; ++paint)
                    for (size_t r = 0; r < runs.size(); ++r)
                        if (level < runs[r].coarser.size())
                            appendPart(runs[r].coarser[level], paint, sub.chunks[r].coarser[level]);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.buffers[5]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    }

    GlTexture& TextureFor(const Texture& tex) {
        auto gt = std::static_pointer_cast<GlTexture>(tex.deviceData);
        if (!gt || gt->owner != &tex) {
            gt = std::make_shared<GlTexture>();
            gt->owner = &tex;
            glGenTextures(1, &gt->texture);
            tex.deviceData = gt;
        }
        if (gt->version != tex.version()) {
            gt->version = tex.version();
            gt->width = tex.width();
            gt->height = tex.height();
            glBindTexture(GL_TEXTURE_2D, gt->texture);
            bool mips = false;
            if (auto* t2 = dynamic_cast<const Texture2D*>(&tex)) {
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->width(), t2->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             t2->pixels().data());
                mips = t2->mipmaps();
                if (mips) glGenerateMipmap(GL_TEXTURE_2D);
            } else if (auto* rt = dynamic_cast<const RenderTexture*>(&tex)) {
                SetUpRenderTexture(*gt, *rt);
                mips = rt->useMipMap;
            }
            GLint wrap = tex.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            bool point = tex.filterMode == FilterMode::Point;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                            point  ? (mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST)
                            : mips ? GL_LINEAR_MIPMAP_LINEAR
                                   : GL_LINEAR);
        }
        return *gt;
    }

    void SetUpRenderTexture(GlTexture& gt, const RenderTexture& rt) {
        bool hdr = rt.format() == RenderTextureFormat::DefaultHDR;
        glTexImage2D(GL_TEXTURE_2D, 0, hdr ? GL_RGBA16F : GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA,
                     hdr ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
        if (rt.useMipMap) glGenerateMipmap(GL_TEXTURE_2D);
        if (!gt.fbo) glGenFramebuffers(1, &gt.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, gt.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gt.texture, 0);
        if (gt.depth) glDeleteRenderbuffers(1, &gt.depth);
        gt.depth = 0;
        if (rt.depth() > 0) {
            glGenRenderbuffers(1, &gt.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, gt.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, rt.depth() == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24,
                                  rt.width(), rt.height());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gt.depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("render texture '" + rt.name + "' cannot be rendered into on this device");
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | (gt.depth ? GL_DEPTH_BUFFER_BIT : 0));
        glBindTexture(GL_TEXTURE_2D, gt.texture);
    }

    void BindTexture(int unit, const Texture* tex) {
        if (!tex) tex = Texture2D::White().get();
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo); // setting up a render texture binds its target
        GlTexture& t = TextureFor(*tex);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fbo));
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, t.texture);
    }

    // By [with a base map][without the shadow map, with one cascade, with two]; the course's by the latter.
    Program lit_[2][3], course_[CourseParts::kCount][3], unlit_[2], sky_, depth_, ui_, blur_;
    GLuint uiVao_ = 0, uiVbo_ = 0, samplesBuffer_ = 0;
    GLuint skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0;
    // What the shadow map holds: drawn in which frame, for which casters and light matrices.
    struct ShadowKey {
        uint64_t frame = 0;
        int cascades = 0;
        int32_t cullingMask = 0;
        size_t casters = 0;
        Matrix4x4 matrices[2];
        bool operator==(const ShadowKey& o) const {
            if (frame != o.frame || cascades != o.cascades || cullingMask != o.cullingMask || casters != o.casters)
                return false;
            for (int c = 0; c < cascades; ++c)
                for (int i = 0; i < 16; ++i)
                    if (matrices[c].m[i] != o.matrices[c].m[i]) return false;
            return true;
        }
    };
    uint64_t frame_ = 0;
    ShadowKey lastShadows_;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    int shadowCascades_ = 0;
    Vector4 shadowRects_[2];
    struct PlacedCaster {
        Vector3 corners[8];
        bool inCascade[2] = {false, false};
        PixelRect texels[2]; // of the map, in each cascade's square
    };
    // The map's texels that hold a caster's depth, from its last drawing; every other texel is far. The
    // next drawing clears only these: a clear under a scissor costs a software rasteriser about as much
    // per texel as drawing a pixel, and the casters' rect spans much of the map on a hazard course.
    std::vector<PixelRect> writtenTexels_;
    bool shadowMapUndefined_ = true;       // new storage: cleared whole once
    std::vector<PlacedCaster> casters_;    // this frame's shadow casters, in the camera frame's order
    std::vector<PixelRect> shadowRegions_; // of the camera being drawn: where a shadow can fall
    std::vector<PixelRect> plainRegions_;  // and the rest of its target
    std::vector<Part> parts_;              // of the item being drawn
    std::vector<PixelRect> chunkPixels_;   // the pixels each chunk of the item covers
    std::vector<GlMesh::Indices> levels_;  // the triangles each chunk of the item is drawn with
    int shadowRes_ = 1024;                 // per cascade
    Target scene_, resolve_;
    int screenW_ = 1, screenH_ = 1;
    PipelineAsset pipeline_;
    bool resolved_ = false;
    bool screenCleared_ = false;  // the frame's target cleared this frame
    int unflushedTriangles_ = 0;  // drawn since the last flush
    GLsync frameDrawn_ = nullptr; // signalled when the frame last ended is drawn
    std::function<void()> beforeScreen_;
    bool screenReached_ = false; // this frame has drawn into the window's image
    bool direct_ = false;        // this frame draws straight into the window
    bool timing_ = false;
    PassTimes times_;
    std::chrono::steady_clock::time_point lapStart_;
};
} // namespace

void SetGlContextAlive(bool alive) { g_contextAlive = alive; }

std::unique_ptr<RenderDevice> CreateGlRenderDevice() {
    g_contextAlive = true;
    return std::make_unique<GlDevice>();
}

} // namespace engine

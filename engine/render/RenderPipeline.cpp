/*
 * Turns the scene into one frame of device calls: BeginFrame, a RenderCamera for each camera by
 * rising depth, a DrawOverlay for each overlay canvas, then EndFrame. ForEachItem makes one
 * DrawItem per drawable sub-mesh; CollectVisible keeps those whose bounds meet the camera's
 * frustum, and RenderFrame splits and sorts them. Shadow casters come from the same walk without
 * the frustum test. Counts gather in g_stats, which each frame resets at its start.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>

#include "engine/platform/Application.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

namespace {
FrameStats g_stats;

// Planes of the view volume from the view-projection matrix, normals inwards.
struct Frustum {
    Vector4 planes[6];
    // A point is inside when its clip x, y and z each lie between -w and w. For the left side, x
    // >= -w becomes (r3 + r0) · p >= 0, and the other five follow the same pattern. Given
    // projection × view, the planes are in world space. They are not normalised, which is fine
    // because Intersects only compares values of the same scale.
    explicit Frustum(const Matrix4x4& m) {
        Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    bool Intersects(const Bounds& b) const {
        for (const Vector4& p : planes) {
            Vector3 n(p.x, p.y, p.z);
            // r is how far the box reaches along the normal. With plane x >= -5 and a box centred
            // at x = -6, the signed distance is -1: extents of 2 keep the box, extents of 0.5
            // reject it. A box outside near a frustum corner may still pass, which costs a draw
            // but loses nothing visible.
            float r = std::fabs(n.x) * b.extents.x + std::fabs(n.y) * b.extents.y + std::fabs(n.z) * b.extents.z;
            if (Vector3::Dot(n, b.center) + p.w < -r) return false;
        }
        return true;
    }
};

// Copies the camera's state for one RenderCamera call. The camera and its target texture are held
// only as pointers, so the view must not outlive them.
CameraView MakeView(const Camera& c) {
    CameraView v;
    v.camera = &c;
    v.view = c.worldToCameraMatrix();
    v.projection = c.projectionMatrix();
    v.position = c.transform()->position();
    v.forward = c.transform()->forward();
    v.nearClip = c.nearClipPlane;
    v.farClip = c.farClipPlane;
    v.fieldOfView = c.fieldOfView;
    v.aspect = c.aspect();
    v.orthographic = c.orthographic;
    v.orthographicSize = c.orthographicSize;
    v.clearFlags = c.clearFlags;
    v.clearColor = c.backgroundColor;
    v.target = c.targetTexture();
    return v;
}

// The range test comes first because shifting a 32-bit value by 32 or more is undefined. The mask
// is shifted as unsigned so that bit 31 acts as a plain layer bit. Mask 5 lets layers 0 and 2
// through, and -1 lets all 32 through.
bool InMask(int32_t mask, int layer) { return layer >= 0 && layer < 32 && (static_cast<uint32_t>(mask) >> layer) & 1u; }

// Calls f once per drawable sub-mesh with the bounds of the whole mesh. The same item is reused
// between calls, so f must copy what it keeps. f must not enable or disable renderers, as this
// walks the live registry. The item's mesh and material pointers own nothing and hold only while
// the renderer keeps those objects.
template <class F> void ForEachItem(const Camera& camera, bool shadowPass, F&& f) {
    Vector3 eye = camera.transform()->position(), fwd = camera.transform()->forward();
    for (MeshRenderer* r : MeshRenderer::allRenderers()) {
        if (!r->isActiveAndEnabled() || !InMask(camera.cullingMask, r->gameObject()->layer())) continue;
        if (shadowPass && r->shadowCastingMode == ShadowCastingMode::Off) continue;
        MeshFilter* filter = r->meshFilter();
        const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
        if (!mesh || mesh->vertexCount() == 0) continue;
        auto materials = r->sharedMaterials();
        if (materials.empty()) continue;
        DrawItem item;
        item.mesh = mesh;
        item.model = r->transform()->localToWorldMatrix();
        item.receiveShadows = r->receiveShadows;
        Bounds b = r->bounds();
        // Depth along the view direction, not straight-line distance: an eye at the origin looking
        // along z gives a centre at (3, 0, 4) the value 4, not 5. It is negative behind the
        // camera.
        item.viewDistance = Vector3::Dot(b.center - eye, fwd);
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            // Three sub-meshes with two materials use materials 0, 1, 1. An empty slot skips only
            // its own sub-mesh.
            const Material* m = materials[std::min<size_t>(static_cast<size_t>(s), materials.size() - 1)].get();
            if (!m) continue;
            item.subMesh = s;
            item.material = m;
            f(item, b);
        }
    }
}
} // namespace

std::vector<DrawItem> RenderPipeline::CollectVisible(const Camera& camera) {
    Frustum frustum(camera.projectionMatrix() * camera.worldToCameraMatrix());
    std::vector<DrawItem> out;
    ForEachItem(camera, false, [&](const DrawItem& item, const Bounds& b) {
        if (frustum.Intersects(b)) out.push_back(item);
    });
    return out;
}

void RenderPipeline::RenderFrame(RenderDevice& device) {
    g_stats = {};
    Font::Default()->BeginFrame();
    // A copy, so the scale set below stays out of the current pipeline asset. A scale of 1 with a
    // render height of 540 in a 1080-high window becomes 0.5.
    PipelineAsset pipeline = Graphics::currentPipeline();
    // A tuned frame-buffer size renders the scene smaller (or larger) and scales it to the window.
    if (Graphics::renderHeight() > 0 && Screen::height() > 0)
        pipeline.renderScale =
            std::clamp(pipeline.renderScale * Graphics::renderHeight() / Screen::height(), 0.05f, 2.0f);
    device.BeginFrame(Screen::width(), Screen::height(), pipeline);

    SceneLighting lighting;
    if (RenderSettings* rs = RenderSettings::Active()) {
        lighting.fog = {rs->fog, rs->fogColor, rs->fogDensity};
        lighting.ambient = rs->ambientLight;
        lighting.ambientGround = rs->ambientGroundLight;
        lighting.sky = rs->skyColor;
    }
    // An active environment overrides the colours only. Whether there is fog, and how dense, still
    // comes from the render settings, so without them fog stays off.
    if (Environment* e = Environment::active()) {
        lighting.fog.color = e->fogColor;
        lighting.ambient = e->ambientLight;
        lighting.ambientGround = e->ambientGroundLight;
        lighting.sky = e->skyColor;
    }
    if (Light* l = Light::main()) {
        lighting.light.enabled = true;
        lighting.light.direction = l->transform()->forward();
        lighting.light.color = l->color * l->intensity;
        lighting.light.shadows = l->shadows != LightShadows::None && pipeline.shadowDistance > 0;
        lighting.light.shadowStrength = l->shadowStrength;
        lighting.light.shadowBias = l->shadowBias;
    }

    std::vector<Camera*> cameras = Camera::allCameras();
    // Sorts its own copy of the list; cameras of equal depth keep their order.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    std::vector<Canvas*> canvases = Canvas::SortedRootCanvases();
    std::vector<UiDrawList> lists; // keeps camera canvases alive through RenderCamera
    // frame.canvases points into lists, so lists must not reallocate while cameras are drawn. A
    // canvas has one world camera, so this capacity is enough.
    lists.reserve(canvases.size());
    for (Camera* cam : cameras) {
        CameraFrame frame;
        frame.view = MakeView(*cam);
        for (DrawItem& item : CollectVisible(*cam))
            (item.material->transparent() ? frame.transparent : frame.opaque).push_back(item);
        // Opaque items near to far within their queue: the men and the hazards before the course behind
        // them, whose pixels there then fail the depth test before they are shaded.
        std::stable_sort(frame.opaque.begin(), frame.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.material->renderQueue != b.material->renderQueue
                       ? a.material->renderQueue < b.material->renderQueue
                       : a.viewDistance < b.viewDistance;
        });
        std::stable_sort(frame.transparent.begin(), frame.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
            // Within a queue the farthest goes first, since blending needs what lies behind to be
            // drawn already: distance 9 before distance 4. A lower queue comes before both.
            return a.material->renderQueue != b.material->renderQueue
                       ? a.material->renderQueue < b.material->renderQueue
                       : a.viewDistance > b.viewDistance;
        });
        // Casters skip the frustum test because an object out of view can still throw a shadow
        // into it. The camera's culling mask still applies.
        if (lighting.light.shadows)
            ForEachItem(*cam, true, [&](const DrawItem& item, const Bounds&) {
                if (!item.material->transparent()) frame.shadowCasters.push_back(item);
            });
        for (Canvas* c : canvases)
            if (c->renderMode == RenderMode::ScreenSpaceCamera && c->worldCamera() == cam) {
                lists.push_back(UiDrawList::Build(*c));
                frame.canvases.push_back(&lists.back());
                g_stats.uiBatches += static_cast<int>(lists.back().batches.size());
            }
        // frame is destroyed at the end of this iteration, so a device has to finish with it or
        // copy from it during the call.
        device.RenderCamera(frame, lighting);
        ++g_stats.cameras;
        g_stats.drawItems += static_cast<int>(frame.opaque.size() + frame.transparent.size());
        g_stats.shadowCasters += static_cast<int>(frame.shadowCasters.size());
    }
    for (Canvas* c : canvases) {
        // Camera canvases draw with their camera (not at all while it is off); without one they overlay.
        if (c->renderMode == RenderMode::ScreenSpaceCamera && c->worldCamera()) continue;
        UiDrawList list = UiDrawList::Build(*c);
        device.DrawOverlay(list);
        ++g_stats.overlayCanvases;
        g_stats.uiBatches += static_cast<int>(list.batches.size());
    }
    device.EndFrame();
}

const FrameStats& RenderPipeline::lastFrameStats() { return g_stats; }

} // namespace engine

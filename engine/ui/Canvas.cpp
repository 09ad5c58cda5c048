/*
 * Canvases list themselves while enabled, and that list yields the root canvases in sorting order.
 * A canvas's scale comes from an enabled CanvasScaler on its object, fed with the pixel size of
 * the screen or camera target, or else from its own field. CanvasGroup works apart from this,
 * combining the groups met on the way up from an object.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"

namespace engine {
HP_REGISTER_COMPONENT(Canvas);
HP_REGISTER_COMPONENT(CanvasScaler);
HP_REGISTER_COMPONENT(CanvasGroup);

namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
} // namespace

// Optional references read "-" (none) unless a template names a target.
Canvas::Canvas() { camera_.path = std::string(1, '-'); }

void Canvas::Fields(FieldVisitor& v) {
    Field(v, "renderMode", renderMode);
    Field(v, "sortingOrder", sortingOrder);
    Field(v, "scaleFactor", scaleFactor);
    Field(v, "worldCamera", camera_);
}

// Enabling again appends at the end, so a re-enabled canvas comes last among those with an equal
// sortingOrder.
void Canvas::OnEnable() { Registry().push_back(this); }
void Canvas::OnDisable() { std::erase(Registry(), this); }

bool Canvas::isRootCanvas() const {
    // Looks for the component without asking whether it is enabled, so a canvas below a disabled
    // one still does not count as a root.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

Vector2 Canvas::targetSize() const {
    // Camera mode without a camera falls back to the screen size.
    if (renderMode == RenderMode::ScreenSpaceCamera && worldCamera())
        return {static_cast<float>(worldCamera()->pixelWidth()), static_cast<float>(worldCamera()->pixelHeight())};
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

float Canvas::effectiveScaleFactor() const {
    if (auto* s = gameObject()->GetComponent<CanvasScaler>(); s && s->enabled()) return s->ScaleFor(targetSize());
    return scaleFactor;
}

std::vector<Canvas*> Canvas::SortedRootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Registry())
        if (c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void CanvasScaler::Fields(FieldVisitor& v) {
    Field(v, "uiScaleMode", uiScaleMode);
    Field(v, "scaleFactor", scaleFactor);
    Field(v, "referenceResolution", referenceResolution);
    Field(v, "matchWidthOrHeight", matchWidthOrHeight);
}

float CanvasScaler::ScaleFor(Vector2 size) const {
    // A reference side of zero or less cannot serve as a divisor, so it falls back to the fixed
    // factor too.
    if (uiScaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return scaleFactor;
    // Blend in log space so that halving one side and doubling the other cancel out.
    float lw = std::log2(size.x / referenceResolution.x), lh = std::log2(size.y / referenceResolution.y);
    // With reference 1080 x 1920, a 540 x 3840 target and match 0.5, the logs are -1 and 1, the
    // blend 0 and the scale 1; match 0 would give 0.5.
    return std::pow(2.0f, Mathf::LerpUnclamped(lw, lh, Mathf::Clamp01(matchWidthOrHeight)));
}

void CanvasGroup::Fields(FieldVisitor& v) {
    Field(v, "alpha", alpha);
    Field(v, "interactable", interactable);
    Field(v, "blocksRaycasts", blocksRaycasts);
    Field(v, "ignoreParentGroups", ignoreParentGroups);
}

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject* go) {
    Effect e;
    for (Transform* t = go->transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            // A disabled group neither contributes nor stops the walk.
            if (!g->enabled()) continue;
            e.alpha *= g->alpha;
            e.interactable = e.interactable && g->interactable;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Tested after the object's whole list, so groups on one object still combine and just
        // those above are cut off. Nested alphas of 0.5 and 0.5 give 0.25, or 0.5 when the inner
        // group ignores its parents.
        if (stop) break;
    }
    return e;
}

} // namespace engine

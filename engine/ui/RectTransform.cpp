/*
 * Turns anchors, pivot and offsets into rectangles by walking up the transform chain on each call;
 * nothing is cached, so a changed field or parent shows in the next query. PixelRectOf recurses to
 * the root canvas and computes pixels on the way back down. The local-unit methods undo that
 * result with ScaleOf and the canvas scale factor.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {
HP_REGISTER_COMPONENT(RectTransform);

void RectTransform::Fields(FieldVisitor& v) {
    Field(v, "anchorMin", anchorMin);
    Field(v, "anchorMax", anchorMax);
    Field(v, "pivot", pivot);
    Field(v, "sizeDelta", sizeDelta);
    Field(v, "anchoredPosition", anchoredPosition);
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition - Vector2::Scale(sizeDelta, pivot); }
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition + Vector2::Scale(sizeDelta, Vector2::one() - pivot);
}
// Moves the lower-left corner while the upper-right one stays put. With pivot 0.5, sizeDelta 100
// and anchoredPosition 0, setting -30 gives offset 20, sizeDelta 80 and anchoredPosition 10, so
// offsetMax is still 50.
void RectTransform::setOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    sizeDelta -= offset;
    anchoredPosition += Vector2::Scale(offset, Vector2::one() - pivot);
}
void RectTransform::setOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    sizeDelta += offset;
    anchoredPosition += Vector2::Scale(offset, pivot);
}
void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}
void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
    int i = horizontal ? 0 : 1;
    float parentSpan = 0;
    // Parent pixels are divided by the scales because sizeDelta is in canvas units. A parent 800
    // pixels wide at scale 2 spans 400; anchors 0.25 to 0.75 cover 200 of it, so size 250 stores
    // 50.
    if (Transform* p = transform()->parent()) {
        Rect pr = PixelRectOf(p->gameObject());
        Canvas* c = canvas();
        float sf = (c ? c->effectiveScaleFactor() : 1.0f) * ScaleOf(p->gameObject())[i];
        parentSpan = (horizontal ? pr.width : pr.height) / (sf > 0 ? sf : 1.0f);
    }
    sizeDelta[i] = size - parentSpan * (anchorMax[i] - anchorMin[i]);
}

// The loop does not stop at the first canvas it meets, so with nested canvases the topmost one
// wins.
Canvas* RectTransform::canvas() const {
    Canvas* root = nullptr;
    for (Transform* t = transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

Vector2 RectTransform::ScaleOf(const GameObject* go) {
    Vector2 s{1, 1};
    for (Transform* t = go->transform(); t; t = t->parent()) {
        // The root canvas's own scale is left out, since its rectangle comes straight from
        // targetSize.
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
        s = Vector2::Scale(s, Vector2(t->localScale().x, t->localScale().y));
    }
    return s;
}

Rect RectTransform::PixelRectOf(const GameObject* go) {
    if (Canvas* c = go->GetComponent<Canvas>(); c && c->isRootCanvas()) {
        Vector2 size = c->targetSize();
        return {0, 0, size.x, size.y};
    }
    Transform* parent = go->transform()->parent();
    if (!parent) return {0, 0, 0, 0}; // not under a canvas
    Rect pr = PixelRectOf(parent->gameObject());
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) return pr;
    Canvas* canvas = rt->canvas();
    Vector2 parentScale = ScaleOf(parent->gameObject());
    float sf = canvas ? canvas->effectiveScaleFactor() : 1.0f;
    Vector2 k = parentScale * sf; // canvas units → pixels at this depth
    // With a parent 800 wide at x 0, k 2, anchors and pivot 0.5, sizeDelta 100 and
    // anchoredPosition 10, the pivot lands at 420 and the width is 200, so the left edge is 320.
    Vector2 aMin{pr.x + pr.width * rt->anchorMin.x, pr.y + pr.height * rt->anchorMin.y};
    Vector2 aMax{pr.x + pr.width * rt->anchorMax.x, pr.y + pr.height * rt->anchorMax.y};
    Vector2 span = aMax - aMin;
    Vector2 size = span + Vector2::Scale(rt->sizeDelta, k);
    Vector2 pivotPos = aMin + Vector2::Scale(span, rt->pivot) + Vector2::Scale(rt->anchoredPosition, k);
    // Applied after pivotPos is fixed, so the scale resizes the rectangle about its pivot without
    // moving it.
    Vector3 own = go->transform()->localScale();
    size = Vector2::Scale(size, Vector2(own.x, own.y));
    Vector2 mn = pivotPos - Vector2::Scale(size, rt->pivot);
    return {mn.x, mn.y, size.x, size.y};
}

Rect RectTransform::pixelRect() const { return PixelRectOf(gameObject()); }

Rect RectTransform::rect() const {
    Rect p = pixelRect();
    Canvas* c = canvas();
    // This scale includes the object's own, so the division gives the size before local scaling; a
    // zero scale yields 0.
    Vector2 k = ScaleOf(gameObject()) * (c ? c->effectiveScaleFactor() : 1.0f);
    float w = k.x != 0 ? p.width / k.x : 0, h = k.y != 0 ? p.height / k.y : 0;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

Vector2 RectTransform::ScreenPointToLocalPoint(Vector2 screenPoint) const {
    const Rect p = pixelRect();
    Canvas* c = canvas();
    const Vector2 k = ScaleOf(gameObject()) * (c ? c->effectiveScaleFactor() : 1.0f);
    const Vector2 pivotPixel{p.x + p.width * pivot.x, p.y + p.height * pivot.y};
    const Vector2 d = screenPoint - pivotPixel;
    return {k.x != 0 ? d.x / k.x : 0, k.y != 0 ? d.y / k.y : 0};
}

void RectTransform::SetLocalPosition(Vector2 localPoint) {
    Transform* parent = transform()->parent();
    // Without a RectTransform on the parent the reference point is the origin, and localPoint is
    // stored unchanged.
    const auto* prt = parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
    const Rect pr = prt ? prt->rect() : Rect{0, 0, 0, 0};
    // Where the anchors put the pivot when anchoredPosition is zero, in the parent's local units.
    const Vector2 span{pr.width * (anchorMax.x - anchorMin.x), pr.height * (anchorMax.y - anchorMin.y)};
    const Vector2 reference{pr.x + pr.width * anchorMin.x + span.x * pivot.x,
                            pr.y + pr.height * anchorMin.y + span.y * pivot.y};
    anchoredPosition = localPoint - reference;
}

} // namespace engine

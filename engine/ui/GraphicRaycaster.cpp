/*
 * Finds the graphics of one canvas that lie under a pointer and ranks that canvas among others.
 * Raycast walks the graphics in drawing order, drops those that do not catch the pointer, and
 * appends the rest, topmost first, to a list that may already hold other raycasters' hits. The
 * priority methods give a real rank to overlay canvases and INT_MIN to all others.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiDrawList.h"

namespace engine {
HP_REGISTER_COMPONENT(GraphicRaycaster);

Canvas* GraphicRaycaster::canvas() const { return gameObject()->GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    return c && c->renderMode == RenderMode::ScreenSpaceCamera ? c->worldCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = canvas();
    return c && c->renderMode == RenderMode::ScreenSpaceOverlay ? c->sortingOrder : INT_MIN;
}

// The rank is the position among the sorted root canvases; a canvas not in that list gets the
// list's size, one past the last.
int GraphicRaycaster::renderOrderPriority() const {
    Canvas* c = canvas();
    if (!c || c->renderMode != RenderMode::ScreenSpaceOverlay) return INT_MIN;
    auto sorted = Canvas::SortedRootCanvases();
    return static_cast<int>(std::find(sorted.begin(), sorted.end(), c) - sorted.begin());
}

void GraphicRaycaster::Raycast(const PointerEventData& e, std::vector<RaycastResult>& results) {
    Canvas* c = canvas();
    if (!c || !c->isActiveAndEnabled()) return;
    // A canvas drawn into a texture is not on the screen.
    if (c->renderMode == RenderMode::ScreenSpaceCamera && (!c->worldCamera() || c->worldCamera()->targetTexture()))
        return;
    // Collected apart so that the sort below leaves hits already in results alone.
    std::vector<RaycastResult> hits;
    std::vector<Graphic*> graphics = UiDrawList::GraphicsInDrawOrder(*c);
    for (size_t depth = 0; depth < graphics.size(); ++depth) {
        Graphic* g = graphics[depth];
        if (!g->raycastTarget || !g->Raycast(e.position)) continue;
        if (!CanvasGroup::EffectOn(g->gameObject()).blocksRaycasts) continue;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.module = this;
        r.depth = static_cast<int>(depth);
        r.sortingOrder = c->sortingOrder;
        r.screenPosition = e.position;
        r.worldPosition = Vector3(e.position.x, e.position.y, 0);
        r.worldNormal = Vector3::back();
        hits.push_back(r);
    }
    // Later drawn means on top, so depths 0, 3, 5 become 5, 3, 0.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
    for (auto& h : hits) {
        // Counts on across raycasters: with two hits already in results, the first here gets 2.
        h.index = static_cast<int>(results.size());
        results.push_back(h);
    }
}

} // namespace engine

/*
 * Flattens a canvas into one vertex list and the batches that index it. Collect gathers graphics
 * parent first, and Build meshes them in that order, so later graphics are drawn over earlier
 * ones.
 */
#include "engine/ui/UiDrawList.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
void Collect(const GameObject* go, std::vector<Graphic*>& out) {
    // An inactive object ends the walk here, leaving out its whole subtree.
    if (!go->activeInHierarchy()) return;
    for (auto& c : go->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !c->isDestroying() && g->enabled()) out.push_back(g);
    for (Transform* child : go->transform()->children()) Collect(child->gameObject(), out);
}
} // namespace

std::vector<Graphic*> UiDrawList::GraphicsInDrawOrder(Canvas& canvas) {
    std::vector<Graphic*> out;
    Collect(canvas.gameObject(), out);
    return out;
}

UiDrawList UiDrawList::Build(Canvas& canvas) {
    UiDrawList list;
    list.targetSize = canvas.targetSize();
    UiMesh mesh;
    for (Graphic* g : GraphicsInDrawOrder(canvas)) {
        CanvasGroup::Effect fx = CanvasGroup::EffectOn(g->gameObject());
        Color tint = g->color * g->tintColor;
        tint.a *= fx.alpha;
        // Fully transparent graphics are skipped before any mesh is built, and they do not split a
        // batch.
        if (tint.a <= 0) continue;
        mesh.Clear();
        g->PopulateMesh(mesh, g->pixelRect(), tint);
        if (mesh.vertices.empty()) continue;
        std::shared_ptr<Texture> tex = g->mainTexture();
        if (!tex) tex = Texture2D::White();
        const MaterialPtr& mat = g->materialShared();
        // Only the last batch can be extended, because joining an earlier one would change the
        // draw order: textures A, B, A make three batches. firstVertex is taken before this
        // graphic's vertices are appended.
        if (list.batches.empty() || list.batches.back().texture != tex || list.batches.back().material != mat)
            list.batches.push_back({tex, mat, list.vertices.size(), 0});
        list.batches.back().vertexCount += mesh.vertices.size();
        list.vertices.insert(list.vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
    }
    return list;
}

} // namespace engine

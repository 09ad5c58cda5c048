/*
 * Turns interface elements into coloured, textured quads and tests whether a point lies on them.
 * Graphic supplies the defaults: one quad over the full texture, and a hit test against the pixel
 * rectangle. Image takes its texture and uv from a sprite and may shrink or cut the quad, while
 * RawImage uses a texture with a freely chosen uv rectangle. Sprites come from textures through a
 * loader registered at static initialisation.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace engine {
HP_REGISTER_COMPONENT(Image);
HP_REGISTER_COMPONENT(RawImage);

// Corners run from the minimum corner up the left side and round to the right; positions and uv
// must use the same order or the picture is twisted.
void UiMesh::AddQuad(const Rect& r, const Rect& uv, const Color& c) {
    Vector2 p[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    Vector2 t[4] = {{uv.xMin(), uv.yMin()}, {uv.xMin(), uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.yMin()}};
    AddQuad(p, t, c);
}

// Writes two triangles sharing the diagonal from corner 0 to corner 2, six vertices in all with no
// index list.
void UiMesh::AddQuad(const Vector2 (&p)[4], const Vector2 (&t)[4], const Color& c) {
    for (int i : {0, 1, 2, 0, 2, 3}) vertices.push_back({p[i], t[i], c});
}

void Graphic::Fields(FieldVisitor& v) {
    Field(v, "color", color);
    Field(v, "raycastTarget", raycastTarget);
    Field(v, "material", material_);
}

void Graphic::PopulateMesh(UiMesh& mesh, const Rect& r, const Color& tint) { mesh.AddQuad(r, {0, 0, 1, 1}, tint); }

Rect Graphic::pixelRect() const { return RectTransform::PixelRectOf(gameObject()); }

// Without a RectTransform the walk goes on to the top and keeps overwriting root, so the outermost
// canvas wins; nullptr when there is none.
Canvas* Graphic::canvas() const {
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) return rt->canvas();
    Canvas* root = nullptr;
    for (Transform* t = transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

// All four edges count as inside, so two graphics that touch are both hit on their common edge.
// Transparent parts of the texture count as well.
bool Graphic::Raycast(Vector2 p) const {
    Rect r = pixelRect();
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

// Pixels to texture fractions: x 64 and width 32 in a texture 256 wide give 0.25 and 0.125. A
// missing or empty texture yields the full range, which avoids dividing by zero.
Rect Sprite::uvRect() const {
    if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

// The texture must not be null; its size is read before the pointer is moved into the sprite.
std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> t, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->rect = {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
    s->texture = std::move(t);
    return s;
}

namespace {
// The constant exists only so that its initialiser runs and registers the loader.
[[maybe_unused]] const bool spriteLoader = [] {
    Resources::RegisterLoader<Sprite>([](const std::string& path) {
        // "icons/star.png" gives "star.png"; with no slash, npos + 1 wraps to 0 and the whole path
        // is kept.
        std::string base = path.substr(path.find_last_of('/') + 1);
        return Sprite::FromTexture(Resources::Load<Texture2D>(path), base);
    });
    return true;
}();
} // namespace

void Image::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    Field(v, "sprite", sprite_);
    Field(v, "imageType", type); // "type" names the component in templates
    Field(v, "fillMethod", fillMethod);
    Field(v, "fillAmount", fillAmount);
    Field(v, "fillFromEnd", fillFromEnd);
    Field(v, "preserveAspect", preserveAspect);
}

std::shared_ptr<Texture> Image::mainTexture() const { return sprite_ ? sprite_->texture : nullptr; }

void Image::SetNativeSize() {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt || !sprite_) return;
    // With both anchors at one point the parent's size no longer adds to the rectangle, and
    // sizeDelta alone decides it.
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta = sprite_->size();
}

// Fits the rectangle to the sprite's proportions first and cuts it afterwards, so the fill amount
// is a fraction of the visible picture, not of the surrounding space.
void Image::PopulateMesh(UiMesh& mesh, const Rect& r0, const Color& tint) {
    Rect r = r0;
    Rect uv = sprite_ ? sprite_->uvRect() : Rect(0, 0, 1, 1);
    if (preserveAspect && sprite_ && sprite_->rect.height > 0 && r.height > 0) {
        float sa = sprite_->rect.width / sprite_->rect.height, ra = r.width / r.height;
        // Sprite relatively wider than the rectangle: 200x100 in 100x100 has sa 2 and ra 1, so the
        // height becomes 50 and y moves up by 25 to stay centred. The other branch does the same
        // with the width.
        if (sa > ra) {
            float h = r.width / sa;
            r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
        } else {
            float w = r.height * sa;
            r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
        }
    }
    if (type == ImageType::Filled) {
        float f = Mathf::Clamp01(fillAmount);
        if (f <= 0) return;
        int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        // Pointers select the axis once; position and uv are then cut by the same fraction, which
        // crops the picture instead of squeezing it.
        float* pos = axis == 0 ? &r.x : &r.y;
        float* len = axis == 0 ? &r.width : &r.height;
        float* upos = axis == 0 ? &uv.x : &uv.y;
        float* ulen = axis == 0 ? &uv.width : &uv.height;
        // The start moves before the lengths shrink, as it needs the full length: a quarter of a
        // 200 wide bar starts at 150 and is 50 wide.
        if (fillFromEnd) {
            *pos += *len * (1 - f);
            *upos += *ulen * (1 - f);
        }
        *len *= f;
        *ulen *= f;
    }
    mesh.AddQuad(r, uv, tint);
}

void RawImage::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    Field(v, "texture", texture_);
    Vector4 uv(uvRect.x, uvRect.y, uvRect.width, uvRect.height);
    Field(v, "uvRect", uv);
    // The Vector4 is only a carrier for the visitor, so it is copied back just when values were
    // read.
    if (v.IsReading()) uvRect = {uv.x, uv.y, uv.z, uv.w};
}

void RawImage::PopulateMesh(UiMesh& mesh, const Rect& r, const Color& tint) { mesh.AddQuad(r, uvRect, tint); }

} // namespace engine

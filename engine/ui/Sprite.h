// A named region of a texture (the whole texture when loaded as "Sprites/…" from an image file).
#pragma once

#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect; // pixels in the texture, origin bottom left

    Rect uvRect() const;
    Vector2 size() const { return {rect.width, rect.height}; }
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> t, std::string name);
};

} // namespace engine

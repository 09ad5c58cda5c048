/*
 * Holds images in CPU memory and tracks the size and created state of render targets. Pixel
 * changes are announced through the version counter: SetPixels, Fill and a render target's size
 * change raise it themselves, while SetPixel leaves that to a later Apply.
 */
#include <stb_image.h>

#include <stdexcept>

#include "engine/core/Resources.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace engine {

Texture2D::Texture2D(int width, int height, bool mipmaps) : mipmaps_(mipmaps) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("Texture2D: size must be positive");
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32(255, 255, 255, 255));
}

// Coordinates outside the image read the nearest edge pixel: on a 4×4 image, (-1, 5) reads (0, 3),
// index 12. SetPixel ignores such coordinates instead.
Color32 Texture2D::GetPixel(int x, int y) const {
    x = Mathf::Clamp(x, 0, width_ - 1);
    y = Mathf::Clamp(y, 0, height_ - 1);
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Texture2D::SetPixels(std::vector<Color32> pixels) {
    if (pixels.size() != pixels_.size()) throw std::invalid_argument("Texture2D::SetPixels: wrong pixel count");
    pixels_ = std::move(pixels);
    Touch();
}

void Texture2D::Fill(Color32 c) {
    pixels_.assign(pixels_.size(), c);
    Touch();
}

std::shared_ptr<Texture2D> Texture2D::LoadFile(const std::string& file) {
    int w = 0, h = 0, n = 0;
    // This flag is global to stb_image, so it is set again before each load.
    stbi_set_flip_vertically_on_load(1); // our rows run bottom-up
    // The final 4 forces four channels whatever the file holds, so the loop can read pixel 2 from
    // bytes 8 to 11.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!data) throw ResourceError(file + ": cannot read image (" + stbi_failure_reason() + ")");
    auto tex = std::make_shared<Texture2D>(w, h, true);
    std::vector<Color32> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = Color32(data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]);
    stbi_image_free(data);
    tex->SetPixels(std::move(px));
    return tex;
}

const std::shared_ptr<Texture2D>& Texture2D::White() {
    static const auto white = [] {
        auto t = std::make_shared<Texture2D>(1, 1);
        t->name = "White";
        return t;
    }();
    return white;
}

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format) :
    depthBits_(depthBits), format_(format) {
    if (depthBits != 0 && depthBits != 16 && depthBits != 24)
        throw std::invalid_argument("RenderTexture: depth must be 0, 16 or 24 bits");
    // width_ and height_ are still 0 here, so a valid size always differs and gets stored.
    SetSize(width, height);
}

void RenderTexture::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("RenderTexture: size must be positive");
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    Touch();
}

// The size and version stay as they are; only this object's hold on the device state is dropped.
void RenderTexture::Release() {
    created_ = false;
    deviceData.reset();
}

} // namespace engine

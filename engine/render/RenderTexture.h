// A texture that cameras render into: colour plus an optional depth buffer, with mipmaps generated after
// each render when asked for. Its device storage is made on first use (or Create) at the current size.
#pragma once

#include "engine/render/Texture.h"

namespace engine {

enum class RenderTextureFormat { Default, DefaultHDR };

class RenderTexture final : public Texture {
public:
    // depthBits is 0, 16 or 24; other values throw std::invalid_argument. Sizes must be positive.
    RenderTexture(int width, int height, int depthBits = 24, RenderTextureFormat format = RenderTextureFormat::Default);

    int depth() const { return depthBits_; }
    RenderTextureFormat format() const { return format_; }
    bool useMipMap = false;
    bool autoGenerateMips = true;

    // Changing the size of a created texture re-creates its storage.
    void SetSize(int width, int height);
    void Create() { created_ = true; }
    void Release();
    bool isCreated() const { return created_; }

private:
    int depthBits_;
    RenderTextureFormat format_;
    bool created_ = false;
};

} // namespace engine

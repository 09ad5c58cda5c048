// Textures a material or a raw image can sample: CPU-side 2D images and render targets. The render device
// keeps its own copy of a texture's pixels and uploads it again whenever the texture's version changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Clamp, Repeat };

class Texture {
public:
    virtual ~Texture() = default;
    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Clamp;

    int width() const { return width_; }
    int height() const { return height_; }
    uint64_t version() const { return version_; }

    // Device-side state (GL objects); the device owns its meaning.
    mutable std::shared_ptr<void> deviceData;

protected:
    void Touch() { ++version_; }
    int width_ = 0, height_ = 0;

private:
    uint64_t version_ = 1;
};

// An RGBA image with 8 bits per channel, rows bottom-up (row 0 is the bottom of the image).
class Texture2D final : public Texture {
public:
    Texture2D(int width, int height, bool mipmaps = false);
    bool mipmaps() const { return mipmaps_; }
    const std::vector<Color32>& pixels() const { return pixels_; }
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    void SetPixels(std::vector<Color32> pixels); // width × height entries, std::invalid_argument otherwise
    void Fill(Color32 c);
    // Marks the pixels changed so the device uploads them.
    void Apply() { Touch(); }

    // Loads a PNG (or any format stb_image reads). Throws ResourceError naming the file.
    static std::shared_ptr<Texture2D> LoadFile(const std::string& file);
    // A 1×1 white texture, what an unset "_BaseMap" samples.
    static const std::shared_ptr<Texture2D>& White();

private:
    bool mipmaps_;
    std::vector<Color32> pixels_;
};

} // namespace engine

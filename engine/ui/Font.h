// A TrueType font rasterised on demand into one glyph atlas (white, coverage in alpha), one set of glyphs
// per pixel size. The atlas starts over at the beginning of a frame once it has filled up.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class Font {
public:
    struct Glyph {
        float advance = 0;
        Rect quad; // relative to the pen on the baseline, y up; empty for blanks
        Rect uv;
    };

    // Throws ResourceError naming the file when it cannot be read or is no font.
    static std::shared_ptr<Font> LoadFile(const std::string& file);
    // DejaVu Sans from the system's fonts.
    static const std::shared_ptr<Font>& Default();
    ~Font();

    const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
    float Ascent(int pixelSize) const;
    float Descent(int pixelSize) const; // negative
    float LineHeight(int pixelSize) const;
    float Kerning(uint32_t a, uint32_t b, int pixelSize) const;

    const std::shared_ptr<Texture2D>& atlas() const { return atlas_; }
    // Starts the atlas over when it filled up during the previous frame.
    void BeginFrame();

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<Texture2D> atlas_;
    std::map<uint64_t, Glyph> glyphs_;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    bool full_ = false;
};

} // namespace engine

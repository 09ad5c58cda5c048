/*
 * Reads a TrueType file and draws its characters into one shared texture as they are first asked
 * for. LoadFile parses the bytes and creates a blank atlas; GetGlyph measures a character, places
 * it in the current row and caches the result by character and size. When the atlas has no room,
 * the glyph is cached without a picture and full_ is set. BeginFrame then empties cache and atlas
 * together, so it has to run before a frame's first GetGlyph: quads built earlier would point at
 * places that are reused.
 */
#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Resources.h"

namespace engine {

namespace {
constexpr int kAtlasSize = 1024;
}

// The parsed info points into data instead of copying it, so the bytes must stay in place as long
// as the font is used.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    // Maps font units to pixels so that ascent minus descent spans px: with ascent 1900 and
    // descent -500, 24 px gives 24 / 2400 = 0.01.
    float Scale(int px) const { return stbtt_ScaleForPixelHeight(&info, static_cast<float>(px)); }
};

// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::LoadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ResourceError(file + ": cannot open font file");
    // The constructor is private, which rules out make_shared.
    auto font = std::shared_ptr<Font>(new Font());
    font->impl_ = std::make_unique<Impl>();
    auto& d = font->impl_->data;
    d.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file is turned into a failed offset before stb can read from it.
    int offset = d.empty() ? -1 : stbtt_GetFontOffsetForIndex(d.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->impl_->info, d.data(), offset))
        throw ResourceError(file + ": not a TrueType font");
    stbtt_GetFontVMetrics(&font->impl_->info, &font->impl_->ascent, &font->impl_->descent, &font->impl_->lineGap);
    font->atlas_ = std::make_shared<Texture2D>(kAtlasSize, kAtlasSize);
    font->atlas_->name = "Font Atlas";
    // Transparent texels are white too, so blending at a glyph's edge changes only the alpha.
    font->atlas_->Fill(Color32(255, 255, 255, 0));
    return font;
}

const std::shared_ptr<Font>& Font::Default() {
    static const auto font = LoadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return font;
}

float Font::Ascent(int px) const { return impl_->ascent * impl_->Scale(px); }
float Font::Descent(int px) const { return impl_->descent * impl_->Scale(px); }
// Descent is negative, so subtracting it adds the part below the baseline.
float Font::LineHeight(int px) const { return (impl_->ascent - impl_->descent + impl_->lineGap) * impl_->Scale(px); }
float Font::Kerning(uint32_t a, uint32_t b, int px) const {
    return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) * impl_->Scale(px);
}

void Font::BeginFrame() {
    if (!full_) return;
    // Ends the life of every reference GetGlyph has returned.
    glyphs_.clear();
    atlas_->Fill(Color32(255, 255, 255, 0));
    penX_ = penY_ = 1;
    rowHeight_ = 0;
    full_ = false;
}

const Font::Glyph& Font::GetGlyph(uint32_t cp, int px) {
    // Size in the high half, character in the low half: one character at two sizes gets two
    // entries.
    uint64_t key = (static_cast<uint64_t>(px) << 32) | cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    float scale = impl_->Scale(px);
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &advance, &lsb);
    g.advance = advance * scale;
    int x0, y0, x1, y1; // y down from the baseline
    stbtt_GetCodepointBitmapBox(&impl_->info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
        // At penX_ 1000 a glyph 30 wide would need 1031 texels, so it opens a new row above the
        // tallest glyph of this one.
        if (penX_ + w + 1 > kAtlasSize) {
            penX_ = 1;
            penY_ += rowHeight_ + 1;
            rowHeight_ = 0;
        }
        if (penY_ + h + 1 > kAtlasSize || w + 2 > kAtlasSize) {
            full_ = true; // drawn blank this frame, the atlas starts over next frame
            // The advance is kept so that the text's spacing does not change.
            return glyphs_[key] = Glyph{g.advance, {}, {}};
        }
        std::vector<unsigned char> bitmap(static_cast<size_t>(w) * h);
        stbtt_MakeCodepointBitmap(&impl_->info, bitmap.data(), w, h, w, scale, scale, static_cast<int>(cp));
        // The atlas runs bottom-up; the bitmap's first row is the glyph's top.
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                atlas_->SetPixel(penX_ + col, penY_ + (h - 1 - row), Color32(255, 255, 255, bitmap[row * w + col]));
        atlas_->Apply();
        // stb counts y downwards, so the bottom edge is -y1: y0 = -12 and y1 = 3 give y = -3 and
        // height 15.
        g.quad = {static_cast<float>(x0), static_cast<float>(-y1), static_cast<float>(w), static_cast<float>(h)};
        g.uv = {static_cast<float>(penX_) / kAtlasSize, static_cast<float>(penY_) / kAtlasSize,
                static_cast<float>(w) / kAtlasSize, static_cast<float>(h) / kAtlasSize};
        penX_ += w + 1;
        rowHeight_ = std::max(rowHeight_, h);
    }
    // Map nodes do not move, so the reference survives later insertions.
    return glyphs_[key] = g;
}

} // namespace engine

/*
 * Places text in three passes: DecodeUtf8 turns bytes into code points, BreakLines splits these
 * into measured lines, and LayoutText aligns the block and emits glyph quads. Breaking and placing
 * both use the same advances and kerning at the same pixel size, so the measured width matches
 * what is drawn.
 */
#include "engine/ui/TextLayout.h"

#include <cmath>

#include "engine/ui/Font.h"

namespace engine {

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned char c = p[i];
        // The lead byte's high bits give the sequence length, 0 meaning it cannot start one. For
        // C3 A9 the length is 2, cp starts as 3 and becomes E9 after the continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xc0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < minimum[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))) ok = false;
        out.push_back(ok ? cp : 0xfffd);
        // A bad sequence skips one byte only, so decoding picks up again at the next valid lead
        // byte; C0 80 gives two replacement characters.
        i += ok ? len : 1;
    }
    return out;
}

namespace {
struct Line {
    std::vector<uint32_t> chars;
    float width = 0;
};

// Kerning is added only between pairs inside the range, so the last character adds none towards
// its successor.
float Advance(Font& f, const std::vector<uint32_t>& cs, size_t from, size_t to, int px) {
    float w = 0;
    for (size_t i = from; i < to; ++i) {
        w += f.GetGlyph(cs[i], px).advance;
        if (i + 1 < to) w += f.Kerning(cs[i], cs[i + 1], px);
    }
    return w;
}

std::vector<Line> BreakLines(Font& f, const std::vector<uint32_t>& cs, int px, float maxWidth, bool wrap) {
    std::vector<Line> lines;
    size_t start = 0;
    // Running to i equal to the size treats the end of the text as a line break. Empty text
    // therefore still gives one empty line, and LayoutText can subtract 1 from the line count.
    for (size_t i = 0; i <= cs.size(); ++i) {
        if (i < cs.size() && cs[i] != '\n') continue;
        // One paragraph [start, i): break greedily at spaces when it overflows.
        size_t lineStart = start;
        while (true) {
            size_t end = i;
            // The small tolerance keeps float rounding from wrapping text that exactly fills the
            // width.
            if (wrap && Advance(f, cs, lineStart, end, px) > maxWidth + 0.01f) {
                size_t fit = lineStart, lastSpace = std::string::npos;
                for (size_t k = lineStart; k < i; ++k) {
                    if (cs[k] == ' ' && Advance(f, cs, lineStart, k, px) <= maxWidth + 0.01f) lastSpace = k;
                    if (Advance(f, cs, lineStart, k + 1, px) <= maxWidth + 0.01f) fit = k + 1;
                }
                // Prefers the last space that fits, else cuts inside the word, taking at least one
                // character so the loop advances even at zero width. With advances of 10, no
                // kerning and width 55, "hello world" breaks at index 5.
                end =
                    lastSpace != std::string::npos && lastSpace > lineStart ? lastSpace : std::max(fit, lineStart + 1);
            }
            Line l;
            l.chars.assign(cs.begin() + static_cast<long>(lineStart), cs.begin() + static_cast<long>(end));
            l.width = Advance(f, l.chars, 0, l.chars.size(), px);
            lines.push_back(std::move(l));
            if (end >= i) break;
            // The space at the break is dropped; if nothing follows it, no empty line is added.
            lineStart = cs[end] == ' ' ? end + 1 : end;
            if (lineStart >= i) break;
        }
        start = i + 1;
    }
    return lines;
}
} // namespace

TextLayoutResult LayoutText(Font& font, const std::string& text, int px, const Rect& r, TextAnchor a, float spacing,
                            bool wrap) {
    TextLayoutResult res;
    if (px <= 0) return res;
    std::vector<uint32_t> cs = DecodeUtf8(text);
    std::vector<Line> lines = BreakLines(font, cs, px, r.width, wrap);
    float lineHeight = font.LineHeight(px) * spacing;
    float blockHeight = font.Ascent(px) - font.Descent(px) + lineHeight * static_cast<float>(lines.size() - 1);
    // Anchors are numbered in rows of three: MiddleRight is 5, giving column 2 and row 1.
    int col = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
    // y grows upwards, so top is the block's upper edge: a block of 40 centred in a height of 100
    // at y 0 starts at 70.
    float top = row == 0 ? r.yMax() : row == 1 ? r.y + (r.height + blockHeight) * 0.5f : r.y + blockHeight;
    float baseline = top - font.Ascent(px);
    res.lineCount = static_cast<int>(lines.size());
    res.height = lines.empty() ? 0 : blockHeight;
    for (const Line& l : lines) {
        res.width = std::max(res.width, l.width);
        float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - l.width) * 0.5f : r.xMax() - l.width;
        // Whole pixels keep glyphs crisp.
        float pen = std::round(x), by = std::round(baseline);
        for (size_t i = 0; i < l.chars.size(); ++i) {
            const Font::Glyph& g = font.GetGlyph(l.chars[i], px);
            // Glyphs without a width emit no quad but still move the pen.
            if (g.quad.width > 0)
                res.quads.push_back({{pen + g.quad.x, by + g.quad.y, g.quad.width, g.quad.height}, g.uv});
            pen += g.advance;
            if (i + 1 < l.chars.size()) pen += font.Kerning(l.chars[i], l.chars[i + 1], px);
        }
        // The unrounded baseline is carried on, so rounding errors do not add up from line to
        // line.
        baseline -= lineHeight;
    }
    return res;
}

} // namespace engine

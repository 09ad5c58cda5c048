// Places the glyphs of a UTF-8 text in a rectangle: lines break at '\n' and, with wrapping, between words
// that would overflow the width; each line is aligned left, centre or right and the block top, middle or
// bottom. Invalid UTF-8 bytes show as U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Font;

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextLayoutResult {
    struct Quad {
        Rect rect; // pixels
        Rect uv;
    };
    std::vector<Quad> quads;
    int lineCount = 0;
    float width = 0;  // widest line
    float height = 0; // all lines
};

std::vector<uint32_t> DecodeUtf8(const std::string& text);

TextLayoutResult LayoutText(Font& font, const std::string& text, int pixelSize, const Rect& rect, TextAnchor alignment,
                            float lineSpacing = 1, bool wrap = true);

} // namespace engine

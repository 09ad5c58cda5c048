/*
 * Checks the way from UTF-8 bytes to code points and from a string to positioned glyph quads and a
 * line count. The layout tests use the default font and judge only measured ink, line width, line
 * count and quad count, with tolerances instead of exact glyph positions.
 */
#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

using namespace engine;

TEST(TextLayout, DecodesUtf8AndReplacesInvalidBytes) {
    EXPECT_EQ(DecodeUtf8("aÄ€😀"), (std::vector<uint32_t>{'a', 0xC4, 0x20AC, 0x1F600}));
    // The literal is split because a hex escape takes as many hex digits as follow: \xffb would be
    // one escape.
    EXPECT_EQ(DecodeUtf8("a\xff"
                         "b"),
              (std::vector<uint32_t>{'a', 0xFFFD, 'b'}));
    EXPECT_EQ(DecodeUtf8("\xc0\xaf"), (std::vector<uint32_t>{0xFFFD, 0xFFFD})); // overlong '/'
    EXPECT_EQ(DecodeUtf8("\xe2\x82"), (std::vector<uint32_t>{0xFFFD, 0xFFFD})); // cut short
}

namespace {
// Smallest rectangle around the quads. The limits start inverted so that the first quad replaces
// them; with no quads the width and height come out as -2e9, so callers need text that draws
// something.
Rect InkBox(const TextLayoutResult& r) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& q : r.quads) {
        x0 = std::min(x0, q.rect.xMin());
        y0 = std::min(y0, q.rect.yMin());
        x1 = std::max(x1, q.rect.xMax());
        y1 = std::max(y1, q.rect.yMax());
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
} // namespace

TEST(TextLayout, AlignsInsideTheRectangle) {
    Font& f = *Font::Default();
    const Rect box{100, 100, 400, 200};
    struct Case {
        TextAnchor anchor;
        int col, row; // 0 left/top, 1 centre, 2 right/bottom
    } cases[] = {{TextAnchor::UpperLeft, 0, 0},
                 {TextAnchor::MiddleCenter, 1, 1},
                 {TextAnchor::LowerRight, 2, 2},
                 {TextAnchor::UpperRight, 2, 0},
                 {TextAnchor::LowerLeft, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        Rect b = InkBox(LayoutText(f, "Hello", 32, box, c.anchor));
        float left = b.xMin() - box.xMin(), right = box.xMax() - b.xMax();
        // y grows upwards, so the top gap is measured from yMax.
        float top = box.yMax() - b.yMax(), bottom = b.yMin() - box.yMin();
        if (c.col == 0) { EXPECT_LT(left, 5); }
        if (c.col == 1) { EXPECT_NEAR(left, right, 4); }
        if (c.col == 2) { EXPECT_LT(right, 5); }
        if (c.row == 0) { EXPECT_LT(top, 12); }
        if (c.row == 1) { EXPECT_NEAR(top, bottom, 12); }
        if (c.row == 2) { EXPECT_LT(bottom, 12); }
        // Allows ink to stick out by less than one unit at the sides.
        EXPECT_GT(left, -1);
        EXPECT_GT(right, -1);
    }
}

TEST(TextLayout, WrapsBetweenWordsAndAtLineFeeds) {
    Font& f = *Font::Default();
    auto oneLine = LayoutText(f, "alpha beta gamma", 20, {0, 0, 1000, 100}, TextAnchor::UpperLeft);
    EXPECT_EQ(oneLine.lineCount, 1);
    // The limit is taken from the measured single line, so the test holds no glyph widths of its
    // own.
    auto wrapped = LayoutText(f, "alpha beta gamma", 20, {0, 0, oneLine.width * 0.6f, 100}, TextAnchor::UpperLeft);
    EXPECT_EQ(wrapped.lineCount, 2);
    EXPECT_LE(wrapped.width, oneLine.width * 0.6f + 0.01f);
    // With wrapping off, a width of 10 that is far too narrow still gives one line.
    auto unwrapped = LayoutText(f, "alpha beta gamma", 20, {0, 0, 10, 100}, TextAnchor::UpperLeft, 1, false);
    EXPECT_EQ(unwrapped.lineCount, 1);
    // Two line feeds in a row leave an empty line, which counts: a, b, empty, c.
    EXPECT_EQ(LayoutText(f, "a\nb\n\nc", 20, {0, 0, 100, 100}, TextAnchor::UpperLeft).lineCount, 4);
    // Blanks take room but draw nothing.
    EXPECT_EQ(LayoutText(f, "a b", 20, {0, 0, 100, 100}, TextAnchor::UpperLeft).quads.size(), 2u);
}

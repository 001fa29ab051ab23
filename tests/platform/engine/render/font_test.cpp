/*
 * Checks font loading, text measuring and line layout without a renderer or a scene. The layout
 * cases take their box widths from MeasureWidth, so the expected line counts follow the font's own
 * metrics rather than fixed pixel widths.
 */
#include "platform/engine/render/font.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

// Gives 0 for a layout without glyphs, since the maximum starts there.
float RightEdge(const TextLayout& layout) {
    float right = 0;
    for (const auto& g : layout.glyphs) right = std::max(right, g.max.x);
    return right;
}

TEST(FontTest, DefaultFontsLoadFromTheAssets) {
    ASSERT_NE(Font::Default(FontStyle::Normal), nullptr);
    ASSERT_NE(Font::Default(FontStyle::Bold), nullptr);
    EXPECT_GT(Font::Default()->MeasureWidth("Ελληνικά", 20), 50.0f);
}

TEST(FontTest, WrappingTruncationAndAlignment) {
    Font& font = *Font::Default();
    const std::string words = "one two three four five six";
    const float oneLine = font.MeasureWidth(words, 20);
    struct Case {
        const char* name;
        HorizontalWrapMode wrap;
        VerticalWrapMode vertical;
        glm::vec2 box;
        int lines;
    };
    // A box of oneLine / 2.5 holds at most about four fifths of the text in two lines, so wrapping
    // needs a third. Vertical overflow keeps all three even at height 10, while truncation at
    // height 50 keeps the two that fit whole.
    const Case cases[] = {
        {"fits", HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, {oneLine + 2, 30}, 1},
        {"wraps at spaces",
         HorizontalWrapMode::Wrap,
         VerticalWrapMode::Overflow,
         {oneLine / 2.5f, 10},
         3},
        {"truncates lines",
         HorizontalWrapMode::Wrap,
         VerticalWrapMode::Truncate,
         {oneLine / 2.5f, 50},
         2},
        {"runs past", HorizontalWrapMode::Overflow, VerticalWrapMode::Truncate, {20, 30}, 1},
        {"too low for a line", HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, {500, 8}, 0},
    };
    for (const auto& c : cases) {
        TextSettings settings;
        settings.pixelSize = 20;
        settings.box = c.box;
        settings.horizontalOverflow = c.wrap;
        settings.verticalOverflow = c.vertical;
        const auto layout = font.Layout(words, settings);
        EXPECT_EQ(layout.lines, c.lines) << c.name;
        // Only wrapped text is bound to the box width; the overflow case is meant to run past it.
        // One extra pixel allows for glyph edges.
        if (c.wrap == HorizontalWrapMode::Wrap && c.lines > 0) {
            EXPECT_LE(RightEdge(layout), c.box.x + 1) << c.name;
        }
    }

    TextSettings right;
    right.pixelSize = 20;
    right.box = {300, 40};
    right.alignment = TextAnchor::MiddleRight;
    // The last glyph's ink need not end exactly at the box edge, hence the margin of 3.
    EXPECT_NEAR(RightEdge(font.Layout("end", right)), 300, 3);
    // A newline always starts a line.
    right.verticalOverflow = VerticalWrapMode::Overflow;
    // The final newline opens a third, empty line, which counts too. Overflow is needed because
    // three lines of this size do not fit a height of 40.
    EXPECT_EQ(font.Layout("a\nb\n", right).lines, 3);
}

TEST(FontTest, MissingFileIsAnError) {
    std::string error;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", error), nullptr);
    EXPECT_EQ(error, "no font in /nonexistent/font.ttf");
}

}  // namespace
}  // namespace engine

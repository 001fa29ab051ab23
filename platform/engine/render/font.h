#pragma once
// A font file (FreeType) with text shaped by HarfBuzz, and the glyph atlas
// that its texts draw from: one RGBA texture, white with the glyphs'
// coverage as alpha, filled as glyphs are first needed at a pixel size. When
// the atlas is full it starts over and its epoch changes; layouts made under
// an earlier epoch must be made again.
//
// A character the font lacks shapes to its replacement glyph (.notdef, a
// box), and bytes that are not UTF-8 to U+FFFD; neither is an error.
//
// The default fonts are DejaVu Sans and DejaVu Sans Bold (Latin, Greek,
// Cyrillic), which the build copies into the assets folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/engine/texture_2d.h"
#include "platform/engine/ui/text.h"

namespace engine {

struct TextSettings {
    int pixelSize = 14;
    // The box the text is laid out in, in pixels.
    glm::vec2 box{0.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
};

// One glyph's quad: pixels from the box's bottom-left (y up), and its place in
// the atlas in fractions of it (v from the atlas's top row).
struct GlyphQuad {
    glm::vec2 min;
    glm::vec2 max;
    glm::vec2 uvMin;
    glm::vec2 uvMax;
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;
    int lines = 0;
    std::uint64_t epoch = 0;
};

class Font {
  public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Null, with the reason in `error`, when the file is missing or no font.
    static std::unique_ptr<Font> Load(const std::filesystem::path& file, std::string& error);
    // From the assets folder, loaded at first use; null (logged once) when missing.
    static Font* Default(FontStyle style = FontStyle::Normal);

    TextLayout Layout(std::string_view text, const TextSettings& settings);
    // The width in pixels of one line of `text`, unwrapped.
    float MeasureWidth(std::string_view text, int pixelSize);

    const Texture2D& Atlas() const;
    std::uint64_t AtlasEpoch() const;

  private:
    struct State;
    explicit Font(std::unique_ptr<State> state);
    std::unique_ptr<State> _state;
};

}  // namespace engine

/*
 * Turns UTF-8 text into textured quads. Layout sets the pixel size, splits the text at newlines,
 * has HarfBuzz shape each paragraph, wraps and aligns the lines, then asks Glyph for the atlas
 * slot of each glyph it places. Glyph rasterises with FreeType into a CPU copy of the atlas, which
 * Layout uploads once at the end. Face, shaper, buffer and atlas sit in one shared State, so the
 * size must be set before shaping or rasterising. When the atlas fills up, it is emptied under a
 * new epoch and the layout is redone.
 */
#include "platform/engine/render/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"

namespace engine {
namespace {

constexpr int kAtlasSize = 1024;
constexpr int kPadding = 1;  // keeps bilinear sampling from reaching a neighbour

// Where a glyph's bitmap sits in the atlas, in pixels from the top-left corner, without its
// padding.
struct AtlasSlot {
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, top = 0;  // bearing from the pen, y up
};

// After shaping, index is a glyph number in the face, not a character. Cluster is the byte offset
// in the shaped text that the glyph came from, which Wrap uses to recognise spaces. Advance and
// offsets are in pixels.
struct ShapedGlyph {
    unsigned index;
    unsigned cluster;
    float advance;
    float offsetX;
    float offsetY;
};

// A half-open range of indices into one paragraph's glyphs, so it means nothing without that
// paragraph's vector.
struct Line {
    std::size_t begin;
    std::size_t end;
    float width;
};

}  // namespace

struct Font::State {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    hb_buffer_t* buffer = nullptr;
    int size = 0;

    std::vector<std::uint8_t> pixels;  // the atlas's RGBA, rows from the top
    Texture2D atlas;
    // Set when pixels differ from the texture; Layout uploads and clears it.
    bool atlasChanged = false;
    std::uint64_t epoch = 1;
    // The next free spot, filled left to right in shelves; shelf is the height of the tallest
    // glyph in the current row, padding included.
    int penX = 0, penY = 0, shelf = 0;
    std::map<std::uint64_t, AtlasSlot> slots;

    // The shaper holds a reference to the face and the face belongs to the library, so they go in
    // that order. The null checks matter when Load gives up halfway.
    ~State() {
        if (buffer) hb_buffer_destroy(buffer);
        if (shaper) hb_font_destroy(shaper);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // HarfBuzz keeps its own scale taken from the face, so it must be told of the change;
    // otherwise advances would still be those of the old size.
    void SetSize(int pixels) {
        if (pixels == size) return;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
        hb_ft_font_changed(shaper);
        size = pixels;
    }

    // FreeType metrics are in 64ths of a pixel: 896 is 14 pixels. The descender is negative below
    // the baseline, which is why Layout subtracts it to get a line's full height.
    float Ascender() const { return float(face->size->metrics.ascender) / 64.0f; }
    float Descender() const { return float(face->size->metrics.descender) / 64.0f; }
    float LineHeight() const { return float(face->size->metrics.height) / 64.0f; }

    // Shapes one paragraph at the current size. The buffer is reused between calls, so it is reset
    // first and the results are copied out. Script and direction are guessed from the text itself.
    std::vector<ShapedGlyph> Shape(std::string_view text) {
        hb_buffer_reset(buffer);
        hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(shaper, buffer, nullptr, 0);
        unsigned count = 0;
        const auto* info = hb_buffer_get_glyph_infos(buffer, &count);
        const auto* position = hb_buffer_get_glyph_positions(buffer, &count);
        std::vector<ShapedGlyph> glyphs(count);
        for (unsigned i = 0; i < count; ++i) {
            glyphs[i] = {info[i].codepoint, info[i].cluster, float(position[i].x_advance) / 64.0f,
                         float(position[i].x_offset) / 64.0f, float(position[i].y_offset) / 64.0f};
        }
        return glyphs;
    }

    // Leaves transparent white rather than transparent black, so filtering at a glyph's edge does
    // not darken it, and Glyph need write just the alpha. Pointers returned by Glyph earlier
    // dangle after this.
    void StartAtlasOver() {
        std::fill(pixels.begin(), pixels.end(), 0);
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
        slots.clear();
        penX = penY = shelf = 0;
        ++epoch;
        atlasChanged = true;
    }

    // The glyph at the current size, rasterised into the atlas at first use.
    // Null when it cannot be placed even in an empty atlas.
    const AtlasSlot* Glyph(unsigned index) {
        // The size goes in the upper 32 bits, so one glyph has a slot per size: glyph 36 at size
        // 14 gets 14 * 2^32 + 36.
        const std::uint64_t key = (std::uint64_t(size) << 32) | index;
        if (auto found = slots.find(key); found != slots.end()) return &found->second;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return nullptr;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        AtlasSlot slot;
        slot.width = int(bitmap.width);
        slot.height = int(bitmap.rows);
        slot.left = face->glyph->bitmap_left;
        slot.top = face->glyph->bitmap_top;
        if (slot.width + kPadding > kAtlasSize || slot.height + kPadding > kAtlasSize)
            return nullptr;
        // With penX at 1013, a glyph 10 wide ends exactly at 1024 with its padding and fits; at
        // 1014 it opens a new shelf below the tallest glyph of this one.
        if (penX + slot.width + kPadding > kAtlasSize) {
            penX = 0;
            penY += shelf;
            shelf = 0;
        }
        // No room below. Nothing is recorded, so the caller can empty the atlas and ask again.
        if (penY + slot.height + kPadding > kAtlasSize) return nullptr;
        slot.x = penX;
        slot.y = penY;
        penX += slot.width + kPadding;
        shelf = std::max(shelf, slot.height + kPadding);
        for (int row = 0; row < slot.height; ++row) {
            // Rows are pitch bytes apart, which may be more than the bitmap's width.
            const std::uint8_t* source = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
            std::uint8_t* out =
                pixels.data() + (std::size_t(slot.y + row) * kAtlasSize + slot.x) * 4;
            for (int column = 0; column < slot.width; ++column)
                out[column * 4 + 3] = source[column];
        }
        atlasChanged = true;
        // A std::map does not move its elements, so the pointer survives later insertions until
        // the atlas starts over.
        return &slots.emplace(key, slot).first->second;
    }

    // Greedy wrapping at spaces; a word wider than the box breaks where it must.
    std::vector<Line> Wrap(std::string_view text, const std::vector<ShapedGlyph>& glyphs,
                           float width) const {
        // With a width of 50 and glyphs 10 wide, "aaa bbb" overflows at the second b: the line {0,
        // 3} of width 30 is closed at the space, and the next begins at glyph 4.
        std::vector<Line> lines;
        auto isSpace = [&](std::size_t i) { return text[glyphs[i].cluster] == ' '; };
        std::size_t begin = 0;
        std::size_t lastSpace = 0;
        bool haveSpace = false;
        float x = 0.0f;
        float xAtSpace = 0.0f;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (isSpace(i)) {
                lastSpace = i;
                xAtSpace = x;
                haveSpace = true;
            } else if (x + glyphs[i].advance > width && i > begin) {
                // A break at a space drops that space from both lines. The i > begin test before
                // this gives a line at least one glyph, even one wider than the box.
                if (haveSpace) {
                    lines.push_back({begin, lastSpace, xAtSpace});
                    begin = lastSpace + 1;
                } else {
                    lines.push_back({begin, i, x});
                    begin = i;
                }
                haveSpace = false;
                x = 0.0f;
                // Glyphs already passed since the break now belong to the new line, so their width
                // is counted again from its start.
                for (std::size_t k = begin; k < i; ++k) x += glyphs[k].advance;
            }
            x += glyphs[i].advance;
        }
        // Trailing spaces take no room at the end of a line.
        std::size_t end = glyphs.size();
        while (end > begin && isSpace(end - 1)) x -= glyphs[--end].advance;
        // Reached with no glyphs too, so an empty paragraph still yields one line of width 0.
        lines.push_back({begin, end, x});
        return lines;
    }
};

Font::Font(std::unique_ptr<State> state) : _state(std::move(state)) {}
Font::~Font() = default;

// On failure the State's destructor releases whatever was already created.
std::unique_ptr<Font> Font::Load(const std::filesystem::path& file, std::string& error) {
    auto state = std::make_unique<State>();
    if (FT_Init_FreeType(&state->library) != 0) {
        error = "FreeType does not start";
        return nullptr;
    }
    if (FT_New_Face(state->library, file.c_str(), 0, &state->face) != 0) {
        error = "no font in " + file.string();
        return nullptr;
    }
    state->shaper = hb_ft_font_create_referenced(state->face);
    state->buffer = hb_buffer_create();
    state->pixels.resize(std::size_t(kAtlasSize) * kAtlasSize * 4);
    state->StartAtlasOver();
    // StartAtlasOver has just raised it. Starting at 1 keeps a default TextLayout, whose epoch is
    // 0, from matching a real atlas.
    state->epoch = 1;
    state->atlas = Texture2D::FromPixels(kAtlasSize, kAtlasSize, state->pixels);
    state->atlasChanged = false;
    state->SetSize(14);
    return std::unique_ptr<Font>(new Font(std::move(state)));
}

// The static map owns the fonts, so callers must not delete them. A failed style is remembered,
// which avoids retrying the file and logging again on later calls.
Font* Font::Default(FontStyle style) {
    static std::map<FontStyle, std::unique_ptr<Font>> fonts;
    static std::map<FontStyle, bool> failed;
    if (auto found = fonts.find(style); found != fonts.end()) return found->second.get();
    if (failed[style]) return nullptr;
    const char* name = style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::string error;
    auto font = Load(Application::StreamingAssetsPath() / "fonts" / name, error);
    if (!font) {
        Debug::LogError("Font: " + error);
        failed[style] = true;
        return nullptr;
    }
    return fonts.emplace(style, std::move(font)).first->second.get();
}

const Texture2D& Font::Atlas() const {
    return _state->atlas;
}

std::uint64_t Font::AtlasEpoch() const {
    return _state->epoch;
}

// Counts trailing spaces, which Wrap leaves out of a line's width.
float Font::MeasureWidth(std::string_view text, int pixelSize) {
    _state->SetSize(std::max(pixelSize, 1));
    float width = 0.0f;
    for (const auto& glyph : _state->Shape(text)) width += glyph.advance;
    return width;
}

TextLayout Font::Layout(std::string_view text, const TextSettings& settings) {
    auto& s = *_state;
    s.SetSize(std::clamp(settings.pixelSize, 1, 512));
    const float ascender = s.Ascender();
    const float extent = ascender - s.Descender();
    const float lineHeight = s.LineHeight() * settings.lineSpacing;
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;

    // Lines of one paragraph each carry a copy of its glyphs, because their ranges index into it.
    struct Placed {
        std::vector<ShapedGlyph> glyphs;
        Line line;
    };
    std::vector<Placed> lines;
    // The <= lets a final newline produce an empty last line: "a\n" gives two lines, and empty
    // text gives one.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) stop = text.size();
        const std::string_view paragraph = text.substr(start, stop - start);
        auto glyphs = s.Shape(paragraph);
        // Nothing exceeds infinity, so without wrapping a paragraph stays on one line but still
        // loses its trailing spaces.
        const float width = wrap ? settings.box.x : INFINITY;
        for (const Line& line : s.Wrap(paragraph, glyphs, width)) lines.push_back({glyphs, line});
        start = stop + 1;
    }
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        // Only lines that fit whole, at least one pixel of slack for rounding.
        std::size_t fitting = 0;
        // With a box 50 high, line height 16 and extent 18, the third line ends at 2 * 16 + 18 =
        // 50 and stays; a fourth would need 66.
        while (fitting < lines.size() &&
               float(fitting) * lineHeight + extent <= settings.box.y + 1.0f) {
            ++fitting;
        }
        lines.resize(fitting);
    }

    TextLayout layout;
    layout.lines = int(lines.size());
    const float blockHeight = lines.empty() ? 0.0f : float(lines.size() - 1) * lineHeight + extent;
    // The anchor's value is read as a cell of a 3 by 3 grid: 5 gives column 2, row 1, which is
    // right and middle.
    const int column = int(settings.alignment) % 3;
    const int row = int(settings.alignment) / 3;
    // The block's upper edge, with y up. A block 40 high centred in a box of 100 has its top at
    // 70, leaving 30 on both sides.
    const float top = row == 0   ? settings.box.y
                      : row == 1 ? (settings.box.y + blockHeight) / 2
                                 : blockHeight;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A changed epoch means quads placed earlier in this pass point at slots that are gone, so
        // a second pass rebuilds them. A glyph that still has no slot then is left out, though its
        // advance counts.
        const std::uint64_t epoch = s.epoch;
        layout.glyphs.clear();
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const auto& [glyphs, line] = lines[k];
            const float baseline = std::round(top - ascender - float(k) * lineHeight);
            float x = column == 0   ? 0.0f
                      : column == 1 ? (settings.box.x - line.width) / 2
                                    : settings.box.x - line.width;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                const auto& glyph = glyphs[i];
                // Glyphs without a bitmap, such as spaces, get no quad but still move x on.
                if (const AtlasSlot* slot = s.Glyph(glyph.index); slot && slot->width > 0) {
                    const glm::vec2 min{
                        std::round(x + glyph.offsetX) + float(slot->left),
                        baseline + std::round(glyph.offsetY) + float(slot->top - slot->height)};
                    const float inverse = 1.0f / kAtlasSize;
                    layout.glyphs.push_back(
                        {min, min + glm::vec2(slot->width, slot->height),
                         glm::vec2(slot->x, slot->y) * inverse,
                         glm::vec2(slot->x + slot->width, slot->y + slot->height) * inverse});
                } else if (!slot && s.epoch == epoch && attempt == 0) {
                    s.StartAtlasOver();  // full: lay out once more in an empty atlas
                }
                x += glyph.advance;
            }
        }
        if (s.epoch == epoch) break;
    }
    if (s.atlasChanged) {
        s.atlas.SetPixels(s.pixels);
        s.atlasChanged = false;
    }
    layout.epoch = s.epoch;
    return layout;
}

}  // namespace engine

/*
 * Turns a string into a mesh with one textured quad per glyph. The setters for text and layout
 * only store the value and mark the mesh dirty; PrepareForDraw rebuilds it, so several changes
 * before a draw cost one layout. A change of the font atlas's epoch forces a rebuild too, as the
 * old UVs no longer fit. Colour goes straight to the material and needs no rebuild.
 */
#include "platform/engine/render/text_mesh.h"

#include "platform/engine/render/font.h"

namespace engine {
namespace {
// Glyphs are rasterised at this size whatever the world size: sharp enough
// for a title that fills a good part of the view.
constexpr int kPixelsPerEm = 64;
}  // namespace

TextMesh::TextMesh() {
    Material material;
    material.SetBlend(BlendMode::AlphaBlended);
    material.SetDoubleSided(true);
    SetMaterial(material);
}

// The copied handles are replaced by a new mesh and a cloned material; otherwise a colour set on
// one text would show on the other. `_dirty` and `_epoch` are not copied and keep their defaults,
// so the copy lays out its text at its first draw.
TextMesh::TextMesh(const TextMesh& other)
    : MeshRenderer(other),
      _text(other._text),
      _size(other._size),
      _maxWidth(other._maxWidth),
      _anchor(other._anchor),
      _style(other._style) {
    SetMesh(Mesh());
    SetMaterial(other.GetMaterial().Clone());
}

void TextMesh::SetText(std::string text) {
    _text = std::move(text);
    _dirty = true;
}

void TextMesh::SetSize(float size) {
    _size = size;
    _dirty = true;
}

void TextMesh::SetMaxWidth(float width) {
    _maxWidth = width;
    _dirty = true;
}

void TextMesh::SetAnchor(TextAnchor anchor) {
    _anchor = anchor;
    _dirty = true;
}

void TextMesh::SetFontStyle(FontStyle style) {
    _style = style;
    _dirty = true;
}

void TextMesh::SetColor(Color color) {
    Material material = GetMaterial();  // a handle: the renderer's own material
    material.SetColor(color);
}

void TextMesh::PrepareForDraw() {
    Font* font = Font::Default(_style);
    // Without a font the text stays dirty and is tried again at the next draw.
    if (!font || (!_dirty && _epoch == font->AtlasEpoch())) return;
    // At size 0.1 a pixel is 0.1 / 64 = 0.0015625 units, so an em of 64 pixels comes out 0.1 units
    // high.
    const float unitsPerPixel = _size / float(kPixelsPerEm);
    TextSettings settings;
    settings.pixelSize = kPixelsPerEm;
    // A zero box anchors the text block around the origin by its alignment.
    const float wrapWidth = _maxWidth > 0 ? _maxWidth / unitsPerPixel : 0.0f;
    // The font lays out in pixels, so the wrap width is converted from world units: a width of 1
    // at size 0.1 is 640 pixels.
    settings.box = {wrapWidth, 0.0f};
    settings.alignment = _anchor;
    settings.horizontalOverflow =
        wrapWidth > 0 ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    const TextLayout layout = font->Layout(_text, settings);
    // Moves the box so that its anchor falls on the origin: for a box of 640 pixels the shift is
    // 0, -320 or -640 as the anchor's value modulo 3 is 0, 1 or 2. This relies on the order of
    // TextAnchor's values. Without wrapping the width, and so the shift, is zero.
    const float shift = -wrapWidth * float(int(_anchor) % 3) / 2.0f;

    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    for (const auto& g : layout.glyphs) {
        const auto base = static_cast<std::uint32_t>(positions.size());
        const glm::vec2 min = (g.min + glm::vec2(shift, 0)) * unitsPerPixel;
        const glm::vec2 max = (g.max + glm::vec2(shift, 0)) * unitsPerPixel;
        positions.insert(
            positions.end(),
            {{min.x, min.y, 0}, {max.x, min.y, 0}, {max.x, max.y, 0}, {min.x, max.y, 0}});
        // Mesh UVs count from the bottom; the atlas's v from its top.
        uvs.insert(uvs.end(), {{g.uvMin.x, 1 - g.uvMax.y},
                               {g.uvMax.x, 1 - g.uvMax.y},
                               {g.uvMax.x, 1 - g.uvMin.y},
                               {g.uvMin.x, 1 - g.uvMin.y}});
        // Two triangles share the corners `base` and `base + 2`. The third glyph starts at vertex
        // 8 and adds 8, 9, 10 and 8, 10, 11.
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    Mesh mesh = GetMesh();
    mesh.Clear();
    mesh.SetVertices(std::move(positions));
    // `positions` has been moved from, so the count comes from the mesh; the vertices must be set
    // before this line.
    mesh.SetNormals(std::vector<glm::vec3>(mesh.Vertices().size(), {0, 0, 1}));
    mesh.SetUVs(std::move(uvs));
    mesh.SetTriangles(std::move(indices));
    SetMesh(mesh);
    Material material = GetMaterial();
    material.SetMainTexture(font->Atlas());
    _dirty = false;
    // The epoch is the layout's own, the one its UVs belong to, and not the value read before the
    // layout ran.
    _epoch = layout.epoch;
}

}  // namespace engine

#pragma once
// Text as a mesh in the scene (a book cover's title): laid out with the
// default font, facing +z, anchored at the object's origin by its alignment,
// `Size()` world units to a line's em, optionally wrapped at a width. Its
// material is alpha-blended and samples the font's glyph atlas; the mesh is
// remade when the text or its settings change, or when the atlas starts over.
#include <string>

#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/ui/text.h"

namespace engine {

class TextMesh : public MeshRenderer {
  public:
    TextMesh();
    // With a mesh and a material of its own: each copy lays out its own text.
    TextMesh(const TextMesh& other);

    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    float Size() const { return _size; }
    void SetSize(float size);
    // 0: no wrapping.
    float MaxWidth() const { return _maxWidth; }
    void SetMaxWidth(float width);
    TextAnchor Anchor() const { return _anchor; }
    void SetAnchor(TextAnchor anchor);
    FontStyle GetFontStyle() const { return _style; }
    void SetFontStyle(FontStyle style);
    Color GetColor() const { return GetMaterial().GetColor(); }
    void SetColor(Color color);

    void PrepareForDraw() override;

  private:
    std::string _text;
    float _size = 0.1f;
    float _maxWidth = 0.0f;
    TextAnchor _anchor = TextAnchor::MiddleCenter;
    FontStyle _style = FontStyle::Normal;
    bool _dirty = true;
    std::uint64_t _epoch = 0;
};

}  // namespace engine

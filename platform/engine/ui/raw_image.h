#pragma once
// A graphic showing a texture as it is (a photo, a video frame). It shares the
// texture with whoever made it; the screen that owns the texture destroys it.
#include "platform/engine/texture_2d.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/rect.h"

namespace engine {

class RawImage : public Graphic {
  public:
    const Texture2D& Texture() const { return _texture; }
    void SetTexture(Texture2D texture) { _texture = std::move(texture); }
    // The part of the texture shown, in fractions of it from its bottom-left.
    Rect UVRect() const { return _uvRect; }
    void SetUVRect(Rect uvRect) { _uvRect = uvRect; }

  private:
    Texture2D _texture;
    Rect _uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine

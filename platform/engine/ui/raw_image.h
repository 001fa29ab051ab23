#pragma once
// A graphic showing a texture as it is (a photo, a video frame). It shares the
// texture with whoever made it; the screen that owns the texture destroys it.
#include "platform/engine/texture_2d.h"
#include "platform/engine/ui/graphic.h"

namespace engine {

class RawImage : public Graphic {
  public:
    const Texture2D& Texture() const { return _texture; }
    void SetTexture(Texture2D texture) { _texture = std::move(texture); }

  private:
    Texture2D _texture;
};

}  // namespace engine

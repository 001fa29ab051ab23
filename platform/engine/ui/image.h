#pragma once
// A graphic showing a sprite (a texture; none draws a plain rectangle of the
// colour), with a fill amount from 0 (nothing drawn) to 1 (all of it) for
// progress rings and bars.
#include <algorithm>

#include "platform/engine/texture_2d.h"
#include "platform/engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
  public:
    const Texture2D& Sprite() const { return _sprite; }
    void SetSprite(Texture2D sprite) { _sprite = std::move(sprite); }
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount) { _fillAmount = std::clamp(amount, 0.0f, 1.0f); }

  private:
    Texture2D _sprite;
    float _fillAmount = 1.0f;
};

}  // namespace engine

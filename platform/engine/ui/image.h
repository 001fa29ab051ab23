#pragma once
// A graphic showing a sprite (a texture; none draws a plain rectangle of the
// colour), with a fill amount from 0 (nothing drawn) to 1 (all of it) for
// progress rings and bars: a ring fills clockwise from the top, a bar from
// the left or the bottom. A sprite with a slice border keeps its corners
// (border texels, one canvas unit each) and stretches its edges and middle:
// rounded buttons and frames at any size.
#include <algorithm>

#include "platform/engine/texture_2d.h"
#include "platform/engine/ui/graphic.h"

namespace engine {

enum class FillMethod { Radial360, Horizontal, Vertical };

class Image : public Graphic {
  public:
    const Texture2D& Sprite() const { return _sprite; }
    void SetSprite(Texture2D sprite) { _sprite = std::move(sprite); }
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount) { _fillAmount = std::clamp(amount, 0.0f, 1.0f); }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    float SliceBorder() const { return _sliceBorder; }
    void SetSliceBorder(float texels) { _sliceBorder = std::max(texels, 0.0f); }

  private:
    Texture2D _sprite;
    FillMethod _fillMethod = FillMethod::Radial360;
    float _fillAmount = 1.0f;
    float _sliceBorder = 0.0f;
};

}  // namespace engine

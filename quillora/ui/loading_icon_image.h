#pragma once
// The progress bar of the upload and download screens: the bar image's right
// edge moves from `maxRight` units left of its full extent (0) to the full
// extent (1).
#include "platform/engine/behaviour.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class LoadingIconImage : public engine::Behaviour {
  public:
    // The bar defaults to the image on its own object, if any.
    LoadingIconImage();

    // `value` from 0 (empty) to 1 (full); values outside are held to that range.
    void SetValue(float value);

    void SetImageColor(engine::Image* image) { _imageColor = image; }
    void SetMaxRight(int units) { maxRight = units; }

  private:
    engine::WeakRef<engine::Image> _imageColor;
    int maxRight = 600;
};

}  // namespace quillora

#pragma once
// An endlessly draining circle: while its object is active, the image's fill
// amount runs from 1 to 0 over `speed` seconds, again and again. Deactivating
// the object stops every motion of the image.
#include "platform/engine/behaviour.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class LoadingCircleImage : public engine::Behaviour {
  public:
    // The image defaults to the one on its own object, if any.
    LoadingCircleImage();

    // Another image while running moves the motion to it.
    void SetImageColor(engine::Image* image);
    void SetSpeed(float seconds) { speed = seconds; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void StartDraining() const;
    void StopDraining() const;

    engine::WeakRef<engine::Image> _imageColor;
    float speed = 0.7f;
};

}  // namespace quillora

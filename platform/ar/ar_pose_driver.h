#pragma once
// Moves its object (the AR camera, under the session origin) to the device
// pose of the session's frame, every Update while tracking. Disabled, or
// while tracking is lost, the camera stays where it was.
#include "platform/engine/behaviour.h"

namespace ar {

class ARPoseDriver : public engine::Behaviour {
  protected:
    void Update() override;
};

}  // namespace ar

#pragma once
// Draws the camera manager's latest picture behind everything the scene
// camera on its object draws, aspect-filled: scaled to cover the screen, the
// overflow cropped evenly. Disabled, the camera clears to its colour again.
#include <optional>

#include "platform/engine/behaviour.h"
#include "platform/engine/render/material.h"

namespace ar {

class ARCameraBackground : public engine::Behaviour {
  protected:
    void LateUpdate() override;
    void OnDisable() override;

  private:
    engine::Material _material;
};

}  // namespace ar

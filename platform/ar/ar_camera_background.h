#pragma once
// Draws the camera manager's latest picture (what the screen shows of the
// camera image) with its sensor grain behind everything the scene camera on
// its object draws. Disabled, the camera clears to its colour again.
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

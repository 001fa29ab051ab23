#pragma once
// Draws the camera manager's latest image behind everything the AR camera
// draws, aspect-filled to the screen.
#include "platform/engine/behaviour.h"

namespace ar {

class ARCameraBackground : public engine::Behaviour {};

}  // namespace ar

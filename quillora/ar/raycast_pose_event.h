#pragma once
// Raised with the scene-space pose where the user tapped a plane.
#include "platform/ar/pose.h"
#include "platform/engine/event.h"

namespace quillora {

class RaycastPoseEvent : public engine::Event<ar::Pose> {};

}  // namespace quillora

#pragma once
// The device's own tracking input (its motion sensors as an input device):
// while one is enabled, the engine's tracked pose driver receives the device pose.
#include "platform/engine/behaviour.h"

namespace ar {

class ARInputManager : public engine::Behaviour {};

}  // namespace ar

#pragma once
#include "platform/engine/event.h"
#include "quillora/ar/dragged_direction.h"

namespace quillora {

using DragPageEvent = engine::Event<DraggedDirection>;

}  // namespace quillora

#pragma once
#include <cstdint>

namespace quillora {

// The direction of a finished swipe.
enum class DraggedDirection : std::int32_t { Right = 0, Left = 1, None = 2 };

}  // namespace quillora

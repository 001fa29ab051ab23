#pragma once
// A decoded picture converted to packed RGBA, for the player and the
// gallery's first frames alike. swscale's vector code writes up to a vector
// past the last pixel (56 bytes for a 2 x 2 picture), in assembly that no
// sanitizer watches, so the target has room for that and is cut after.
#include <cstdint>
#include <vector>

extern "C" {
struct AVFrame;
struct SwsContext;
}

namespace engine {

// Scales `frame` to `width` x `height` into `rgba` (resized to the picture),
// making or reusing `scaler` for the frame's size and format (the caller
// frees it). False when the frame's format cannot be converted.
bool ScaleToRgba(SwsContext*& scaler, const AVFrame& frame, int width, int height,
                 std::vector<std::uint8_t>& rgba);

}  // namespace engine

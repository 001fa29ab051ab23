#pragma once
// Turning pictures upright. Cameras store pixels as the sensor saw them and
// say in the EXIF orientation (1 to 8) how to show them; videos say it with a
// clockwise rotation of their display matrix.
#include <cstdint>
#include <span>

#include "platform/engine/image_codec.h"

namespace device {

// The EXIF orientation of a JPEG's bytes; 1 when it has none.
int ExifOrientation(std::span<const std::uint8_t> jpeg);
// A clockwise rotation of 0, 90, 180 or 270 as its EXIF orientation.
int OrientationOfRotation(int clockwiseDegrees);
// Whether the orientation swaps width and height.
bool TurnsSideways(int orientation);
engine::PixelImage ApplyOrientation(const engine::PixelImage& stored, int orientation);

}  // namespace device

#pragma once
// The first picture of a video, as stored (before its display matrix).
#include <filesystem>
#include <string>

#include "platform/engine/image_codec.h"

namespace device {

// Any thread. "" or the reason.
std::string DecodeFirstVideoFrame(const std::filesystem::path& file, engine::PixelImage& frame);

}  // namespace device

#pragma once
// Reading back a JPEG the plug-in wrote, and telling which edge of it holds
// the sample pictures' bright "top" bar.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/engine/image_codec.h"

namespace quillora::testing {

inline engine::PixelImage ReadPicture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    engine::PixelImage image;
    std::string error;
    engine::DecodeImage(bytes, image, error);
    return image;
}

inline const std::uint8_t* Pixel(const engine::PixelImage& image, int x, int y) {
    return &image.pixels[(std::size_t(y) * image.width + x) * 4];
}

// Their sky is blue, their ground green: upright, the sky is on top.
inline bool SkyAboveGround(const engine::PixelImage& image) {
    const auto* top = Pixel(image, 2, image.height / 6);
    const auto* bottom = Pixel(image, 2, image.height - 2);
    return top[2] > top[1] && bottom[1] > bottom[2];
}

}  // namespace quillora::testing

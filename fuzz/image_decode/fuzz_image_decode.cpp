// Album pages and covers come from other people's uploads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/image_codec.h"

// Holds the decoder to both outcomes: success means sides from 1 to MaxImageSide and four values
// per pixel, so 2 by 3 needs 24; failure means an error text and no pixels left behind.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::PixelImage image;
    std::string error;
    if (engine::DecodeImage({data, size}, image, error)) {
        const auto expected = static_cast<std::size_t>(image.width) * image.height * 4;
        if (image.width <= 0 || image.height <= 0 || image.width > engine::MaxImageSide ||
            image.height > engine::MaxImageSide || image.pixels.size() != expected) {
            std::abort();
        }
    } else if (error.empty() || !image.pixels.empty()) {
        std::abort();
    }
    return 0;
}

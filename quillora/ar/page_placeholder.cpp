/*
 * Paints the card pixel by pixel into a 96 by 72 RGBA buffer and hands it over as a texture, so it
 * needs no image file.
 */
#include "quillora/ar/page_placeholder.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace quillora {

engine::Texture2D UnavailablePageTexture() {
    constexpr int w = 96, h = 72;
    constexpr std::uint8_t kCard = 226, kInk = 150;
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            // A framed picture of a hill and a sun, struck through.
            const bool frame = (u > 0.3f && u < 0.7f && v > 0.3f && v < 0.7f) &&
                               !(u > 0.32f && u < 0.68f && v > 0.33f && v < 0.67f);
            const bool hill = u > 0.32f && u < 0.68f && v > 0.33f &&
                              v < 0.33f + 0.2f * std::exp(-40.0f * (u - 0.45f) * (u - 0.45f));
            const bool sun = std::hypot((u - 0.6f) * w, (v - 0.56f) * h) < 3.5f;
            // In whole pixels this is |x - y - 12| < 1.5, a diagonal three pixels wide in each
            // row: row 36 inks x = 47, 48 and 49.
            const bool strike =
                std::abs((u - 0.5f) * w - (v - 0.5f) * h) < 1.5f && std::abs(u - 0.5f) < 0.24f;
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            // Only the colour bytes are written; alpha keeps the 255 of the fill.
            p[0] = p[1] = p[2] = (frame || hill || sun || strike) ? kInk : kCard;
        }
    }
    return engine::Texture2D::FromPixels(w, h, std::move(rgba));
}

}  // namespace quillora

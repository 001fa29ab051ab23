/*
 * Finds how a picture must be turned and turns it. ExifOrientation and OrientationOfRotation bring
 * a JPEG's tag and a video's rotation to the same code from 1 to 8, and ApplyOrientation carries
 * it out by working out, for each shown pixel, which stored pixel belongs there. A missing or
 * unknown value counts as 1, which leaves the picture as stored.
 */
#include "platform/device/orientation.h"

#include <libexif/exif-data.h>

#include <memory>

namespace device {

int ExifOrientation(std::span<const std::uint8_t> jpeg) {
    std::unique_ptr<ExifData, void (*)(ExifData*)> exif(
        exif_data_new_from_data(jpeg.data(), static_cast<unsigned int>(jpeg.size())),
        exif_data_unref);
    if (!exif) return 1;
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // The size check keeps the two-byte read below inside the entry's data. The byte order is
    // asked of the EXIF data because it differs between files.
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->size < 2) return 1;
    const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

int OrientationOfRotation(int clockwiseDegrees) {
    switch (clockwiseDegrees) {
        case 90:
            return 6;
        case 180:
            return 3;
        case 270:
            return 8;
        default:
            return 1;
    }
}

bool TurnsSideways(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

engine::PixelImage ApplyOrientation(const engine::PixelImage& stored, int orientation) {
    if (orientation <= 1 || orientation > 8) return stored;
    const int w = stored.width, h = stored.height;
    const bool sideways = TurnsSideways(orientation);
    engine::PixelImage shown{sideways ? h : w, sideways ? w : h,
                             std::vector<std::uint8_t>(stored.pixels.size())};
    // A pixel is four bytes, so moving it as one 32-bit value carries all its channels at once.
    const auto* from = reinterpret_cast<const std::uint32_t*>(stored.pixels.data());
    auto* to = reinterpret_cast<std::uint32_t*>(shown.pixels.data());
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            // (sx, sy): the stored pixel that shows at (x, y).
            int sx = x, sy = y;
            // For orientation 6 and a stored 4 x 3 picture, the shown one is 3 x 4: its (0, 0)
            // reads (0, 2), the stored bottom left, and its (2, 0) reads (0, 0), which makes a
            // clockwise quarter turn.
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x, sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y, sy = x;
                    break;
                case 6:
                    sx = y, sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y, sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y, sy = x;
                    break;
                default:
                    break;
            }
            to[std::size_t(y) * shown.width + x] = from[std::size_t(sy) * w + sx];
        }
    }
    return shown;
}

}  // namespace device

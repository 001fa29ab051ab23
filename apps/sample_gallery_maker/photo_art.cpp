/*
 * Draws a picture from a PhotoSpec as RGBA pixels and writes it as a JPEG or a PNG. For a JPEG,
 * the upright drawing is first rearranged by Store, then encoded, and the matching EXIF tag is
 * spliced into the encoded bytes. Store and ExifSegment must agree on the orientation, or a viewer
 * would turn the picture the wrong way. The PNG path uses the upright drawing directly and ignores
 * the orientation.
 */
#include "apps/sample_gallery_maker/photo_art.h"

#include <libexif/exif-data.h>
#include <png.h>

#include <cmath>
#include <vector>

#include "platform/engine/atomic_file.h"
#include "platform/engine/image_codec.h"

namespace quillora::sample_gallery {
namespace {

struct Rgb {
    double r, g, b;
};

// The cosines lie a third of a turn apart (2.094 radians) and are shifted into 0..1, so scaling by
// 255 fits a byte. Hue 0 gives about 1, 0.25, 0.25, a red.
Rgb HueColour(int hue) {
    const double a = hue * M_PI / 180;
    return {0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::cos(a - 2.094),
            0.5 + 0.5 * std::cos(a + 2.094)};
}

// The pixels as a camera stores them when it tags them with `orientation`.
engine::PixelImage Store(const engine::PixelImage& upright, int orientation) {
    if (orientation == 1) return upright;
    // Quarter turns swap the sides: a 3000 x 4000 picture with orientation 6 is stored as 4000 x
    // 3000.
    const bool sideways = orientation == 6 || orientation == 8;
    engine::PixelImage stored{sideways ? upright.height : upright.width,
                              sideways ? upright.width : upright.height,
                              std::vector<std::uint8_t>(upright.pixels.size())};
    for (int y = 0; y < upright.height; ++y) {
        for (int x = 0; x < upright.width; ++x) {
            int sx = x, sy = y;
            if (orientation == 3) sx = upright.width - 1 - x, sy = upright.height - 1 - y;
            // Shown after a clockwise quarter turn: the stored left column is the top row.
            if (orientation == 6) sx = y, sy = upright.width - 1 - x;
            // The mirror case of 6: the top row goes to the stored right column, so upright (0, 0)
            // lands at (height - 1, 0).
            if (orientation == 8) sx = upright.height - 1 - y, sy = x;
            const std::uint8_t* from = &upright.pixels[(std::size_t(y) * upright.width + x) * 4];
            std::copy(from, from + 4, &stored.pixels[(std::size_t(sy) * stored.width + sx) * 4]);
        }
    }
    return stored;
}

std::vector<std::uint8_t> ExifSegment(int orientation) {
    ExifData* exif = exif_data_new();
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
    ExifEntry* entry = exif_entry_new();
    // The entry has to belong to an IFD before it is initialized, because libexif takes the byte
    // order from its parent; initializing then allocates the data that the orientation is written
    // into.
    exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(orientation));
    unsigned char* data = nullptr;
    unsigned int size = 0;
    exif_data_save_data(exif, &data, &size);
    // An APP1 marker, then a big-endian length that counts its own two bytes: 300 bytes of data
    // give 302, stored as 01 2E.
    std::vector<std::uint8_t> segment{0xFF, 0xE1, static_cast<std::uint8_t>((size + 2) >> 8),
                                      static_cast<std::uint8_t>((size + 2) & 0xFF)};
    segment.insert(segment.end(), data, data + size);
    free(data);
    // The IFD holds its own reference to the entry, so this drops only the one from
    // exif_entry_new.
    exif_entry_unref(entry);
    exif_data_unref(exif);
    return segment;
}

}  // namespace

engine::PixelImage DrawUpright(const PhotoSpec& shape) {
    const int width = shape.width, height = shape.height, hue = shape.hue;
    engine::PixelImage image{width, height,
                             std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    const Rgb sun = HueColour(hue);
    // The sun's centre moves between a quarter and three quarters of the width, repeating every 90
    // degrees of hue: hues 10 and 100 share a place and differ in colour.
    const double sunX = width * (0.25 + 0.5 * (hue % 90) / 90.0), sunY = height * 0.35;
    const double sunR = std::min(width, height) * 0.12;
    const int bar = std::max(4, height / 16);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double v = static_cast<double>(y) / height;
            Rgb c = v < 0.6 ? Rgb{0.35 + 0.4 * v, 0.55 + 0.3 * v, 0.95}
                            : Rgb{0.25, 0.5 - 0.3 * (v - 0.6), 0.2};
            if (std::hypot(x - sunX, y - sunY) < sunR) c = sun;
            // Drawn last so that it covers the sky. At a height of 1200 the bar is 75 rows.
            if (y < bar) c = {1, 0.95, 0.3};
            std::uint8_t* p = &image.pixels[(std::size_t(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(c.r * 255);
            p[1] = static_cast<std::uint8_t>(c.g * 255);
            p[2] = static_cast<std::uint8_t>(c.b * 255);
            p[3] = 255;
        }
    }
    return image;
}

std::string WriteJpegPhoto(const std::filesystem::path& file, const PhotoSpec& shape) {
    std::string error;
    std::vector<std::uint8_t> jpeg =
        engine::EncodeJpeg(Store(DrawUpright(shape), shape.orientation), 90, error);
    if (jpeg.empty()) return error;
    if (shape.orientation != 1) {
        const auto segment = ExifSegment(shape.orientation);
        // A JPEG opens with the two-byte SOI marker, which must stay first.
        jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());  // right after SOI
    }
    if (auto failure = engine::WriteFileAtomically(file, jpeg)) return *failure;
    return "";
}

std::string WritePngPhoto(const std::filesystem::path& file, const PhotoSpec& shape) {
    const engine::PixelImage image = DrawUpright(shape);
    // libpng's simplified API needs the struct zeroed and its version set before the call; the row
    // stride of 0 below means tightly packed rows.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, file.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        return std::string("cannot write PNG: ") + png.message;
    }
    return "";
}

}  // namespace quillora::sample_gallery

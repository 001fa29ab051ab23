#pragma once
// JPEG and PNG to and from 8-bit RGBA images. No engine state: safe on any
// thread, which is why the web worker decodes with it off the main thread.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, rows from the top, no padding
};

// A corrupt or hostile header must not make us allocate gigabytes. 8192 is
// the texture limit of the phones we run on (GLES 3 devices report 8192 or
// more; a camera's 12-megapixel photo is 4032 a side), so a larger image could
// not be shown anyway.
inline constexpr int MaxImageSide = 8192;

// Reads a JPEG or PNG image (told apart by their signatures). A truncated
// file, or one whose header claims more pixels than its bytes could hold, is
// refused before its pixels are allocated. On failure returns false with the
// reason in `error`.
bool DecodeImage(std::span<const std::uint8_t> bytes, PixelImage& image, std::string& error);
// A PNG of any size (a panorama, a long screenshot) reduced by the smallest
// whole factor that brings it within `maxSide` a side, each pixel the mean of
// those under it. Rows are read one at a time, so it takes the memory of the
// result; an interlaced file that would need reducing cannot be read so and
// is refused.
bool DecodePngWithin(std::span<const std::uint8_t> bytes, int maxSide, PixelImage& image,
                     std::string& error);
// The size DecodeImage would give, from the header alone, so that a caller
// can weigh an image before its pixels are allocated.
bool ReadImageSize(std::span<const std::uint8_t> bytes, int& width, int& height,
                   std::string& error);

// `quality` runs from 0 to 100. On failure returns no bytes, the reason in `error`.
std::vector<std::uint8_t> EncodeJpeg(const PixelImage& image, int quality, std::string& error);
// Lossless, for screenshots. On failure returns no bytes, the reason in `error`.
std::vector<std::uint8_t> EncodePng(const PixelImage& image, std::string& error);

}  // namespace engine

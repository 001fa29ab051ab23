/*
 * Converts between JPEG or PNG bytes and RGBA pixels with libjpeg-turbo and libpng. Decoding goes
 * from the cheap to the costly: signature, header, side limit, least plausible byte count,
 * allocation, and only then the pixels. A PNG that must shrink takes a separate path through
 * libpng's row reader, which averages blocks as rows arrive and so never holds the full picture.
 * Failures, running out of memory for pixels included, come back as false or no bytes with a text
 * in `error`.
 */
#include "platform/engine/image_codec.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace engine {
namespace {

constexpr std::uint8_t JpegSignature[] = {0xFF, 0xD8, 0xFF};
constexpr std::uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> signature) {
    // The length test comes first because std::equal would read past the end of shorter data.
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin());
}

// Owns the decoder or encoder for one call and frees it on every return path. The handle may be
// null when turbojpeg failed to start, so users test it first. Copying is barred because two
// owners would destroy it twice.
struct TurboJpegHandle {
    tjhandle handle;
    explicit TurboJpegHandle(tjhandle h) : handle(h) {}
    ~TurboJpegHandle() {
        if (handle) tjDestroy(handle);
    }
    TurboJpegHandle(const TurboJpegHandle&) = delete;
    TurboJpegHandle& operator=(const TurboJpegHandle&) = delete;
};

// Takes long long so that PNG's unsigned 32-bit sides arrive unchanged instead of turning
// negative. Both ends are allowed: 8192 passes, 0 and 8193 do not.
bool CheckSize(long long width, long long height, std::string& error) {
    if (width > 0 && height > 0 && width <= MaxImageSide && height <= MaxImageSide) return true;
    error = "image size " + std::to_string(width) + " x " + std::to_string(height) +
            " is outside 1 to " + std::to_string(MaxImageSide) + " pixels a side";
    return false;
}

// Compressed data has a floor: every 8x8 block of a JPEG costs at least one
// bit, and deflate packs at most 1032 bytes into one (counting a PNG's
// smallest rows, one bit a pixel). A header that claims more pixels than its
// bytes can carry is a bomb or a truncated file: refuse it before allocating.
long long LeastJpegBytes(long long width, long long height) {
    // 8192 x 8192 gives 1024 * 1024 blocks, so at least 131072 bytes. Partial blocks count as
    // whole ones, while the final division rounds down, so a 16 x 16 image needs 0 and passes.
    return ((width + 7) / 8) * ((height + 7) / 8) / 8;
}

long long LeastPngBytes(long long width, long long height) {
    // The 1 is the filter byte that starts each PNG row. 8192 x 8192 gives 8192 * 1025 / 1032, so
    // at least 8136 bytes.
    return height * (1 + (width + 7) / 8) / 1032;
}

bool CheckDataSize(std::size_t bytes, long long leastBytes, long long width, long long height,
                   std::string& error) {
    if (static_cast<long long>(bytes) >= leastBytes) return true;
    error = std::to_string(bytes) + " bytes cannot hold a " + std::to_string(width) + " x " +
            std::to_string(height) + " image";
    return false;
}

bool Allocate(PixelImage& image, int width, int height, std::string& error) {
    try {
        image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                            0);
    } catch (const std::bad_alloc&) {
        error = "not enough memory for a " + std::to_string(width) + " x " +
                std::to_string(height) + " image";
        return false;
    }
    // Set only once the buffer exists, so a failed allocation never leaves the new size without
    // its pixels.
    image.width = width;
    image.height = height;
    return true;
}

// The picture's size from its header, checked against the largest side.
bool ReadJpegHeader(const TurboJpegHandle& tj, std::span<const std::uint8_t> bytes, int& width,
                    int& height, std::string& error) {
    // Tested here on behalf of both callers, which pass the handle on unchecked.
    if (!tj.handle) {
        error = "cannot start the JPEG decoder";
        return false;
    }
    int subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                            &colorspace) != 0) {
        error = std::string("JPEG: ") + tjGetErrorStr2(tj.handle);
        return false;
    }
    return CheckSize(width, height, error);
}

// The header read into `png`, which the caller frees once it returned true.
bool ReadPngHeader(std::span<const std::uint8_t> bytes, png_image& png, std::string& error) {
    // libpng's simplified API wants the struct zeroed and the version set before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = std::string("PNG: ") + png.message;
        return false;
    }
    if (CheckSize(png.width, png.height, error)) return true;
    // libpng has already cleaned up when the read itself fails; only a refused size leaves
    // something to free.
    png_image_free(&png);
    return false;
}

bool DecodeJpeg(std::span<const std::uint8_t> bytes, PixelImage& image, std::string& error) {
    TurboJpegHandle tj(tjInitDecompress());
    int width = 0, height = 0;
    // The order matters: width and height mean nothing until the header is read, and the byte
    // check must precede the allocation it guards.
    if (!ReadJpegHeader(tj, bytes, width, height, error) ||
        !CheckDataSize(bytes.size(), LeastJpegBytes(width, height), width, height, error) ||
        !Allocate(image, width, height, error)) {
        return false;
    }
    // A truncated file decodes with a warning into a mostly grey picture: refuse
    // it, as a download that stopped short must not pass for the photo. The scan
    // limit stops progressive files that would take minutes to decode.
    if (tjDecompress2(tj.handle, bytes.data(), bytes.size(), image.pixels.data(), width, 0, height,
                      TJPF_RGBA, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        error = std::string("JPEG: ") + tjGetErrorStr2(tj.handle);
        // Drops the partly decoded pixels, so a failed decode leaves an empty image.
        image = {};
        return false;
    }
    return true;
}

bool DecodePng(std::span<const std::uint8_t> bytes, PixelImage& image, std::string& error) {
    png_image png;
    if (!ReadPngHeader(bytes, png, error)) return false;
    const auto width = static_cast<int>(png.width);
    const auto height = static_cast<int>(png.height);
    if (!CheckDataSize(bytes.size(), LeastPngBytes(png.width, png.height), png.width, png.height,
                       error) ||
        !Allocate(image, width, height, error)) {
        // Until png_image_finish_read runs, the header state is ours to free. That call releases
        // it whether it succeeds or fails, so the paths below do not.
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), width * 4, nullptr)) {
        error = std::string("PNG: ") + png.message;
        image = {};
        return false;
    }
    return true;
}

// Serves as both the read position and the error slot of one decode. `at` never exceeds the size
// of `bytes`. The message is a plain array because the error handler leaves by longjmp, which runs
// no destructors.
struct PngSource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    char message[200] = "";
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Subtracting from the size avoids an overflow that `at + count` could have. With 10 bytes,
    // `at` 8 and `count` 4, only 2 remain, so png_error jumps away and the copy is not reached.
    if (source->bytes.size() - source->at < count) png_error(png, "the file ends early");
    std::memcpy(out, source->bytes.data() + source->at, count);
    source->at += count;
}

// libpng requires that this handler not return. The text is copied before the jump, cut to 199
// characters if longer, for the caller to report.
void OnPngError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    std::longjmp(png_jmpbuf(png), 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

// Reads `height` rows of `width` RGBA pixels into `row`, folding each block of
// `factor` x `factor` into `out` (`outWidth` a row) through `sums`. Only C
// objects live between setjmp and a longjmp back to it.
bool ReadPngReduced(PngSource& source, int factor, std::uint8_t* row, std::uint32_t* sums,
                    std::uint8_t* out, int outWidth) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnPngError, IgnorePngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(source.message, sizeof source.message, "cannot start the PNG decoder");
        return false;
    }
    // Every png_error below lands here, so this must be set before the first call that can fail.
    // `png` and `info` are not reassigned afterwards, which keeps their values defined after the
    // jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadPngBytes);
    png_read_info(png, info);
    // Interlaced files deliver the picture in several passes, while the averaging below needs each
    // row complete after one read.
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_error(png, "an interlaced PNG this large cannot be read reduced");
    }
    // These steps turn every colour type into 8-bit RGBA: palettes and low depths are expanded,
    // 16-bit samples cut to 8, grey spread to three channels, and opaque alpha added where there
    // is none. `row` has exactly 4 bytes a pixel, so leaving one out would break the indexing. The
    // update call must follow them for the new layout to apply.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const auto width = static_cast<int>(png_get_image_width(png, info));
    const auto height = static_cast<int>(png_get_image_height(png, info));
    for (int y = 0; y < height; ++y) {
        png_read_row(png, row, nullptr);
        for (int x = 0; x < width; ++x) {
            // With factor 3, pixel 5 falls into block 1, whose four sums start at index 4.
            std::uint32_t* sum = sums + std::size_t(x / factor) * 4;
            for (int c = 0; c < 4; ++c) sum[c] += row[std::size_t(x) * 4 + c];
        }
        // A band of rows is written out when it is full or the picture ends. With height 10 and
        // factor 4 that is after rows 3, 7 and 9, with `rows` 4, 4 and 2.
        if (y % factor != factor - 1 && y != height - 1) continue;
        const int rows = y % factor + 1;
        std::uint8_t* line = out + std::size_t(y / factor) * outWidth * 4;
        for (int ox = 0; ox < outWidth; ++ox) {
            // Blocks at the right and bottom edges may be partial, and dividing by the pixels
            // really there keeps them from darkening. With width 10 and factor 4, the third block
            // is 2 pixels wide.
            const auto count =
                static_cast<std::uint32_t>(rows * std::min(factor, width - ox * factor));
            for (int c = 0; c < 4; ++c) {
                line[std::size_t(ox) * 4 + c] =
                    static_cast<std::uint8_t>(sums[std::size_t(ox) * 4 + c] / count);
                // The next band adds into the same sums, so they must start again from zero.
                sums[std::size_t(ox) * 4 + c] = 0;
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool DecodePngWithin(std::span<const std::uint8_t> bytes, int maxSide, PixelImage& image,
                     std::string& error) {
    // Reads the header without ReadPngHeader, whose side limit would refuse the very images this
    // function exists to reduce.
    png_image header;
    std::memset(&header, 0, sizeof header);
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&header, bytes.data(), bytes.size())) {
        error = std::string("PNG: ") + header.message;
        return false;
    }
    const long long width = header.width, height = header.height;
    png_image_free(&header);
    const long long side = std::max(width, height);
    // Rounds up, and `maxSide` must be at least 1. A side of 10000 within 4096 gives 14095 / 4096
    // = 3; exactly 4096 gives 1, meaning no reduction.
    const int factor = static_cast<int>((side + maxSide - 1) / maxSide);
    // DecodePng still applies MaxImageSide, so a `maxSide` above it does not let larger images
    // through unreduced.
    if (factor <= 1) return DecodePng(bytes, image, error);
    // Rounded up so that leftover pixels get a block of their own: 10000 by factor 3 gives 3334,
    // the last block holding one column.
    const auto outWidth = static_cast<int>((width + factor - 1) / factor);
    const auto outHeight = static_cast<int>((height + factor - 1) / factor);
    // The byte check uses the full size, since the file carries every original row; only the
    // allocation uses the reduced one.
    if (!CheckDataSize(bytes.size(), LeastPngBytes(width, height), width, height, error) ||
        !Allocate(image, outWidth, outHeight, error)) {
        return false;
    }
    // Owned here and passed down as raw pointers: inside ReadPngReduced a longjmp would skip their
    // destructors.
    std::vector<std::uint8_t> row;
    std::vector<std::uint32_t> sums;
    try {
        row.resize(static_cast<std::size_t>(width) * 4);
        // resize zeroes the new elements, which the first band of sums relies on.
        sums.resize(static_cast<std::size_t>(outWidth) * 4);
    } catch (const std::bad_alloc&) {
        error = "not enough memory for a row of " + std::to_string(width) + " pixels";
        image = {};
        return false;
    }
    PngSource source{bytes};
    if (!ReadPngReduced(source, factor, row.data(), sums.data(), image.pixels.data(), outWidth)) {
        error = std::string("PNG: ") + source.message;
        image = {};
        return false;
    }
    return true;
}

bool DecodeImage(std::span<const std::uint8_t> bytes, PixelImage& image, std::string& error) {
    if (bytes.empty()) {
        error = "no image data";
        return false;
    }
    if (StartsWith(bytes, JpegSignature)) return DecodeJpeg(bytes, image, error);
    if (StartsWith(bytes, PngSignature)) return DecodePng(bytes, image, error);
    error = "not a JPEG or PNG image";
    return false;
}

// Does not compare the size with the byte count, so a truncated file can pass here and still be
// refused by DecodeImage.
bool ReadImageSize(std::span<const std::uint8_t> bytes, int& width, int& height,
                   std::string& error) {
    if (StartsWith(bytes, JpegSignature)) {
        TurboJpegHandle tj(tjInitDecompress());
        return ReadJpegHeader(tj, bytes, width, height, error);
    }
    if (StartsWith(bytes, PngSignature)) {
        png_image png;
        if (!ReadPngHeader(bytes, png, error)) return false;
        width = static_cast<int>(png.width);
        height = static_cast<int>(png.height);
        png_image_free(&png);
        return true;
    }
    error = "not a JPEG or PNG image";
    return false;
}

std::vector<std::uint8_t> EncodeJpeg(const PixelImage& image, int quality, std::string& error) {
    if (!CheckSize(image.width, image.height, error)) return {};
    // The encoder receives a bare pointer and would read past a buffer that is too short. A 2 x 3
    // image must have exactly 24 bytes.
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = "pixel data does not match the image size";
        return {};
    }
    TurboJpegHandle tj(tjInitCompress());
    if (!tj.handle) {
        error = "cannot start the JPEG encoder";
        return {};
    }
    // The encoder knows qualities 1 to 100. Full chroma at high qualities
    // keeps the colour edges of saved covers sharp; below that it costs size.
    quality = std::clamp(quality, 1, 100);
    // Quality 90 keeps colour at full resolution; 89 halves it in both directions.
    const int subsampling = quality >= 90 ? TJSAMP_444 : TJSAMP_420;
    // A null pointer makes turbojpeg allocate the output itself. That memory must go back through
    // tjFree, on failure too, hence the copy into a vector below.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(tj.handle, image.pixels.data(), image.width, 0, image.height, TJPF_RGBA, &jpeg,
                    &size, subsampling, quality, 0) != 0) {
        error = std::string("JPEG: ") + tjGetErrorStr2(tj.handle);
        tjFree(jpeg);
        return {};
    }
    std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    return bytes;
}

std::vector<std::uint8_t> EncodePng(const PixelImage& image, std::string& error) {
    if (!CheckSize(image.width, image.height, error)) return {};
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = "pixel data does not match the image size";
        return {};
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, this call only measures the output; the second one writes it.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
        error = std::string("PNG: ") + png.message;
        return {};
    }
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        error = std::string("PNG: ") + png.message;
        return {};
    }
    // The second call sets `size` to the bytes really written, so any surplus is cut off.
    bytes.resize(size);
    return bytes;
}

}  // namespace engine

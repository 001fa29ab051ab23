/*
 * Makes a JPEG of a requested size from a photo or from the first frame of a video.
 * MakePictureFile drives the steps: LoadUprightPicture reads the file, picks a decoder by its
 * leading bytes and returns upright RGBA pixels, Scale crops or fits them to the box, and the
 * encoded result is written out. The helpers that can fail while reading or decoding return an
 * empty string for success and the reason otherwise, and that text is passed up to the caller
 * unchanged.
 */
#include "platform/device/picture_file.h"

#include <libheif/heif.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/device/orientation.h"
#include "platform/device/video_frame.h"
#include "platform/engine/atomic_file.h"
#include "platform/engine/video_probe.h"

namespace device {
namespace {

constexpr int kJpegQuality = 88;

bool IsJpeg(std::span<const std::uint8_t> b) {
    return b.size() > 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}
bool IsPng(std::span<const std::uint8_t> b) {
    return b.size() > 8 && b[0] == 0x89 && b[1] == 'P';
}
// ISO base media files: "ftyp" at offset 4, then the brand.
bool IsHeif(std::span<const std::uint8_t> b) {
    // Twelve bytes are needed to reach the end of the brand. MP4-style files also carry "ftyp" but
    // with other brands, so they fail here and go on to the video decoder.
    if (b.size() < 12 || std::memcmp(b.data() + 4, "ftyp", 4) != 0) return false;
    const std::string brand(reinterpret_cast<const char*>(b.data() + 8), 4);
    return brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1" ||
           brand == "heim" || brand == "heis" || brand == "hevc";
}

// An empty file counts as read; it matches none of the signatures and ends up at the video
// decoder.
std::string ReadFile(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read " + file.string();
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return "";
}

// The smallest DCT scale whose picture still covers `needW` x `needH`, and
// never one whose picture is larger than a texture can be: a 200-megapixel
// shot or a long panorama is decoded smaller rather than refused.
std::optional<tjscalingfactor> PickScale(int width, int height, int needW, int needH) {
    // Goes from full size downwards and keeps the last scale that covers. For 4000 x 3000 and a
    // need of 600 x 600, 1/2 gives 2000 x 1500 and 1/4 gives 1000 x 750, but 1/8 gives 500 x 375,
    // so 1/4 is the answer (sizes within MaxImageSide assumed). The result is empty when even 1/8
    // is too large.
    std::optional<tjscalingfactor> best;
    for (int denom : {1, 2, 4, 8}) {
        const tjscalingfactor scale{1, denom};
        const int scaledW = TJSCALED(width, scale), scaledH = TJSCALED(height, scale);
        if (scaledW > engine::MaxImageSide || scaledH > engine::MaxImageSide) continue;
        const bool covers = needW <= 0 || needH <= 0 || (scaledW >= needW && scaledH >= needH);
        // The first scale within the limit is taken even if it does not cover, so a picture
        // smaller than the box still decodes and Scale enlarges it.
        if (!best || covers) best = scale;
        // A need of zero or less asks for the largest allowed picture, so the search stops at the
        // first scale that fits.
        if (!covers || needW <= 0 || needH <= 0) break;
    }
    return best;
}

// Adobe's inverted CMYK, as cameras and editors store it: 255 is no ink.
void CmykToRgba(std::vector<std::uint8_t>& pixels) {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        // Read before the fourth byte is overwritten with opaque alpha. With C = 200 and K = 128,
        // red becomes 200 * 128 / 255 = 100.
        const unsigned k = pixels[i + 3];
        for (std::size_t c = 0; c < 3; ++c) pixels[i + c] = std::uint8_t(pixels[i + c] * k / 255);
        pixels[i + 3] = 255;
    }
}

// `needW` x `needH` is a lower bound for choosing the decode scale, not the size of the result;
// Scale does the exact sizing later.
std::string DecodeJpegFor(std::span<const std::uint8_t> bytes, int needW, int needH,
                          engine::PixelImage& image) {
    std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), tjDestroy);
    if (!tj) return "cannot start the JPEG decoder";
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), bytes.data(), bytes.size(), &width, &height, &subsampling,
                            &colorspace) != 0) {
        return std::string("not a JPEG we can read: ") + tjGetErrorStr2(tj.get());
    }
    const int orientation = ExifOrientation(bytes);
    // The box is upright; the stored pixels may lie on their side.
    if (TurnsSideways(orientation)) std::swap(needW, needH);
    const auto fitting =
        width > 0 && height > 0 ? PickScale(width, height, needW, needH) : std::nullopt;
    if (!fitting) return "JPEG size out of range";
    const tjscalingfactor scale = *fitting;
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    // The buffer has to match the scaled size exactly, four bytes a pixel for RGBA and CMYK alike;
    // the pitch of 0 below means rows without padding.
    engine::PixelImage stored;
    stored.width = TJSCALED(width, scale);
    stored.height = TJSCALED(height, scale);
    stored.pixels.resize(std::size_t(stored.width) * stored.height * 4);
    if (tjDecompress2(tj.get(), bytes.data(), bytes.size(), stored.pixels.data(), stored.width, 0,
                      stored.height, cmyk ? TJPF_CMYK : TJPF_RGBA, 0) != 0) {
        // A cut file decodes with a warning and a grey end: it is as unusable as
        // one that does not decode at all. Other warnings leave a whole picture.
        const std::string reason = tjGetErrorStr2(tj.get());
        if (tjGetErrorCode(tj.get()) == TJERR_FATAL ||
            reason.find("Premature end") != std::string::npos) {
            return "JPEG does not decode: " + reason;
        }
    }
    if (cmyk) CmykToRgba(stored.pixels);
    image = ApplyOrientation(stored, orientation);
    return "";
}

std::string DecodeHeif(std::span<const std::uint8_t> bytes, engine::PixelImage& image) {
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                   heif_context_free);
    // The context reads straight from `bytes`, so the caller's buffer must outlive it. The handle
    // and the image are declared after the context and are therefore released before it.
    heif_error error = heif_context_read_from_memory_without_copy(context.get(), bytes.data(),
                                                                  bytes.size(), nullptr);
    if (error.code != heif_error_Ok) return std::string("HEIF: ") + error.message;
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    if (error.code != heif_error_Ok) return std::string("HEIF: ") + error.message;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(
        rawHandle, heif_image_handle_release);
    heif_image* rawImage = nullptr;
    // libheif applies the file's own rotation and mirroring while decoding.
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                              heif_chroma_interleaved_RGBA, nullptr);
    if (error.code != heif_error_Ok) return std::string("HEIF: ") + error.message;
    std::unique_ptr<heif_image, void (*)(const heif_image*)> decoded(rawImage, heif_image_release);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    // Checked before the buffer is sized, so a huge picture is refused rather than copied. Unlike
    // a JPEG, it is not decoded smaller.
    if (width <= 0 || height <= 0 || width > engine::MaxImageSide ||
        height > engine::MaxImageSide) {
        return "HEIF size out of range";
    }
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Rows in libheif's plane may be padded, so `stride` can exceed width * 4; copying row by
        // row leaves the padding out.
        std::memcpy(&image.pixels[std::size_t(y) * width * 4], plane + std::size_t(y) * stride,
                    std::size_t(width) * 4);
    }
    return "";
}

std::string DecodeVideo(const std::filesystem::path& source, engine::PixelImage& image) {
    engine::PixelImage frame;
    if (auto error = DecodeFirstVideoFrame(source, frame); !error.empty()) return error;
    std::string probeError;
    const auto properties = engine::ProbeVideo(source.string(), probeError);
    // When the probe fails the frame is kept and treated as unrotated; only a frame that does not
    // decode is an error.
    image = ApplyOrientation(frame, OrientationOfRotation(properties ? properties->rotation : 0));
    return "";
}

// Scales to cover the box and keeps its centre, or to fit inside it whole.
// Each output pixel averages the source pixels under it, so a downscale does
// not alias.
engine::PixelImage Scale(const engine::PixelImage& from, int width, int height, PictureFit fit) {
    // For 500 x 375 into 256 x 256 the ratios are 0.512 and 0.683. Fill takes the larger: the box
    // then spans 375 x 375 source pixels and `left` is 62.5, cutting equal strips from both sides.
    // Inside takes the smaller and shrinks the output to 256 x 192.
    const double toWidth = static_cast<double>(width) / from.width;
    const double toHeight = static_cast<double>(height) / from.height;
    const double scale =
        fit == PictureFit::Fill ? std::max(toWidth, toHeight) : std::min(toWidth, toHeight);
    if (fit == PictureFit::Inside) {
        // The lower bound of 1 keeps very thin pictures alive: 1000 x 2 into 100 x 100 has a scale
        // of 0.1 and a height that rounds to 0.
        width = std::clamp(static_cast<int>(std::lround(from.width * scale)), 1, width);
        height = std::clamp(static_cast<int>(std::lround(from.height * scale)), 1, height);
    }
    const double spanX = 1 / scale, spanY = 1 / scale;
    const double left = (from.width - width * spanX) / 2, top = (from.height - height * spanY) / 2;
    engine::PixelImage to{width, height,
                          std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        const int y0 = std::clamp(static_cast<int>(top + y * spanY), 0, from.height - 1);
        // At least one source row is taken, and likewise one column below. When enlarging, a span
        // is shorter than a pixel and the range would otherwise be empty, making `count` zero in
        // the division; instead source pixels repeat.
        const int y1 = std::clamp(static_cast<int>(top + (y + 1) * spanY), y0 + 1, from.height);
        for (int x = 0; x < width; ++x) {
            const int x0 = std::clamp(static_cast<int>(left + x * spanX), 0, from.width - 1);
            const int x1 = std::clamp(static_cast<int>(left + (x + 1) * spanX), x0 + 1, from.width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* p = &from.pixels[(std::size_t(sy) * from.width + x0) * 4];
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2], sum[3] += p[3];
                }
            }
            const unsigned count = unsigned(y1 - y0) * unsigned(x1 - x0);
            std::uint8_t* out = &to.pixels[(std::size_t(y) * width + x) * 4];
            for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>(sum[c] / count);
        }
    }
    return to;
}

}  // namespace

// Chooses by content, so a wrong file extension does not matter. The size only influences JPEG
// decoding; the other formats arrive at their stored size. Whatever is not recognised is tried as
// a video, so its error is the one reported for an unrelated file.
std::string LoadUprightPicture(const std::filesystem::path& source, int width, int height,
                               engine::PixelImage& picture) {
    std::vector<std::uint8_t> bytes;
    if (auto error = ReadFile(source, bytes); !error.empty()) return error;
    if (IsJpeg(bytes)) return DecodeJpegFor(bytes, width, height, picture);
    if (IsPng(bytes)) {
        std::string error;
        return engine::DecodePngWithin(bytes, engine::MaxImageSide, picture, error) ? "" : error;
    }
    if (IsHeif(bytes)) return DecodeHeif(bytes, picture);
    return DecodeVideo(source, picture);
}

std::string MakePictureFile(const std::filesystem::path& source,
                            const std::filesystem::path& output, int width, int height,
                            PictureFit fit) {
    // Zero would mean "no size wanted" to PickScale and lead to a division by zero in Scale.
    if (width <= 0 || height <= 0) return "the picture size must be positive";
    engine::PixelImage picture;
    if (auto error = LoadUprightPicture(source, width, height, picture); !error.empty()) {
        return error;
    }
    std::string error;
    // An empty result is how the encoder reports failure, with the reason in `error`. The output
    // path is not touched before this point, so a source that fails to decode or encode leaves an
    // existing file there as it was.
    const auto jpeg = engine::EncodeJpeg(Scale(picture, width, height, fit), kJpegQuality, error);
    if (jpeg.empty()) return error;
    if (auto failure = engine::WriteFileAtomically(output, jpeg)) return *failure;
    return "";
}

}  // namespace device

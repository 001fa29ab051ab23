/*
 * Writes three files into one folder: a CMYK JPEG, the first half of a JPEG, and plain text under
 * a .jpg name. Both pictures start as RGBA pixels from DrawUpright and are altered in memory
 * before they reach the disk. The files are made in turn, and the first failure is returned at
 * once, so files written before it stay in the folder.
 */
#include "apps/sample_gallery_maker/odd_photos.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "apps/sample_gallery_maker/photo_art.h"
#include "platform/engine/atomic_file.h"

namespace quillora::sample_gallery {
namespace {

// Inverted, as Adobe's encoders store CMYK: 255 is no ink.
std::vector<std::uint8_t> ToCmyk(const engine::PixelImage& image) {
    std::vector<std::uint8_t> cmyk(image.pixels.size());
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const std::uint8_t* rgb = &image.pixels[i];
        // The brightest channel becomes K and the others are scaled against it, so c * k / 255
        // gives the colour back up to rounding: 128, 64, 0 is stored as 255, 127, 0, 128. Black
        // has k = 0, which must not be divided by; it is stored as four zeros, full ink.
        const std::uint8_t k = std::max({rgb[0], rgb[1], rgb[2]});
        for (std::size_t c = 0; c < 3; ++c) {
            cmyk[i + c] = k == 0 ? 0 : static_cast<std::uint8_t>(rgb[c] * 255 / k);
        }
        cmyk[i + 3] = k;
    }
    return cmyk;
}

std::string WriteCmykJpeg(const std::filesystem::path& file, const PhotoSpec& shape) {
    const engine::PixelImage image = DrawUpright(shape);
    const std::vector<std::uint8_t> cmyk = ToCmyk(image);
    std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitCompress(), tjDestroy);
    // Starting from null makes TurboJPEG allocate the buffer, so it is released with tjFree on
    // both paths.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (!tj || tjCompress2(tj.get(), cmyk.data(), image.width, 0, image.height, TJPF_CMYK, &jpeg,
                           &size, TJSAMP_444, 90, 0) != 0) {
        tjFree(jpeg);
        return "cannot write a CMYK JPEG";
    }
    const std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    if (auto failure = engine::WriteFileAtomically(file, bytes)) return *failure;
    return "";
}

}  // namespace

std::string WriteOddPhotos(const std::filesystem::path& folder) {
    if (auto error = WriteCmykJpeg(folder / "IMG_cmyk.jpg", {1200, 900, 1, 200}); !error.empty())
        return error;
    std::string error;
    const std::vector<std::uint8_t> whole =
        engine::EncodeJpeg(DrawUpright({1200, 900, 1, 20}), 90, error);
    if (whole.empty()) return error;
    // The cut keeps the JPEG's start marker but loses the end of the image data.
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + whole.size() / 2);
    if (auto failure = engine::WriteFileAtomically(folder / "IMG_cut.jpg", cut)) return *failure;
    const std::string note = "a note saved with the wrong name\n";
    const std::vector<std::uint8_t> text(note.begin(), note.end());
    if (auto failure = engine::WriteFileAtomically(folder / "notes.jpg", text)) return *failure;
    return "";
}

}  // namespace quillora::sample_gallery

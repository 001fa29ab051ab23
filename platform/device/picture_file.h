#pragma once
// The pictures the gallery plug-in makes from gallery files: thumbnails, page
// and cover images. A photo (JPEG, PNG, HEIC) or a video's first frame is
// turned upright (EXIF orientation, display matrix), scaled to fill the
// requested box and cut to it around the centre (or, for a page, scaled to
// fit inside it whole), and written as a JPEG.
// JPEGs are decoded at 1/2, 1/4 or 1/8 of their size when that still covers
// the box, which is most of the cost of a thumbnail of a camera photo, and
// never larger than a texture can be (a panorama past 8192 a side is decoded
// smaller, not refused). CMYK JPEGs come out as RGB; a JPEG cut short is
// refused, as a file that does not decode is.
#include <filesystem>
#include <string>

#include "platform/engine/image_codec.h"

namespace device {

// Fill: exactly the box, its centre kept; Inside: the whole picture, as large
// as fits in the box.
enum class PictureFit { Fill, Inside };

// Any thread. "" on success, else the reason; a file that does not decode
// leaves nothing at `output`.
std::string MakePictureFile(const std::filesystem::path& source,
                            const std::filesystem::path& output, int width, int height,
                            PictureFit fit);

// The upright picture of a gallery file, decoded no smaller than needed to
// fill `width` x `height` (0 x 0: full size). "" or the reason.
std::string LoadUprightPicture(const std::filesystem::path& source, int width, int height,
                               engine::PixelImage& picture);

}  // namespace device

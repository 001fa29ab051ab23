#pragma once
// Photos drawn in code: a sky over ground with a sun whose place and colour
// tell the photos apart, and a bright bar along the edge that is the top of
// the picture as a viewer should see it. A photo stored turned (as cameras
// store portrait shots, with an EXIF orientation) keeps the bar on the edge
// that the orientation turns to the top.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/engine/image_codec.h"

namespace quillora::sample_gallery {

struct PhotoSpec {
    int width = 1600;  // as shown, after the orientation is applied
    int height = 1200;
    int orientation = 1;  // EXIF: 1 upright, 3 turned 180, 6 needs 90 clockwise, 8 needs 270
    int hue = 0;
};

// The picture as a viewer sees it.
engine::PixelImage DrawUpright(const PhotoSpec& shape);
// Writes a JPEG (with an EXIF orientation unless it is 1). "" or the reason.
std::string WriteJpegPhoto(const std::filesystem::path& file, const PhotoSpec& shape);
// Writes a PNG of the upright picture. "" or the reason.
std::string WritePngPhoto(const std::filesystem::path& file, const PhotoSpec& shape);

}  // namespace quillora::sample_gallery

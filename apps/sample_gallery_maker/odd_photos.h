#pragma once
// Photo files of a phone's gallery that ordinary photos do not cover: a print
// shop's CMYK JPEG, and files that are no usable picture (a JPEG cut short,
// a text file named .jpg).
#include <filesystem>
#include <string>

namespace quillora::sample_gallery {

// Writes the odd photos into `folder`. "" or the reason.
std::string WriteOddPhotos(const std::filesystem::path& folder);

}  // namespace quillora::sample_gallery

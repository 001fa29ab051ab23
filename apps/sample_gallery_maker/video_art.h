#pragma once
// Short H.264/AAC videos drawn in code, the kind a phone records: a moving
// gradient with a bar that shows which way is up, a tone, a keyframe every
// second, and for portrait clips landscape frames with a display matrix.
#include <filesystem>
#include <string>

namespace quillora::sample_gallery {

struct VideoSpec {
    int width = 320;  // of the coded frames
    int height = 240;
    double seconds = 3;
    int rotation = 0;  // clockwise degrees a player turns the frames
    int hue = 0;       // 0..359, tells the clips apart
};

// Returns "" on success, else the reason.
std::string WriteVideo(const std::filesystem::path& file, const VideoSpec& shape);

}  // namespace quillora::sample_gallery

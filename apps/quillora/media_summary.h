#pragma once
// What Debian's ffprobe reads in a media file, one line a stream:
//     video: h264, 1000x800, 30 fps, 5.00 s
//     audio: aac, 48000 Hz, 2 channels, 5.00 s
// ffprobe runs with an argument vector, no shell, so a file name is only a name.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillora {

struct MediaSummary {
    std::vector<std::string> streams;
    bool hasVideo = false;
    bool hasAudio = false;
};

// Nothing when ffprobe is missing or cannot read the file; the reason in `error`.
std::optional<MediaSummary> SummariseMedia(const std::filesystem::path& file, std::string& error);

}  // namespace quillora

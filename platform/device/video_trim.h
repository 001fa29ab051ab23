#pragma once
// Trimming a gallery video for an album page: the first `maxSeconds` of it,
// cut at the first keyframe at or after that time and copied without
// re-encoding, so the page keeps the camera's quality, costs no encoder time
// and always starts and ends on whole pictures. A shorter video is copied
// whole. The display matrix travels with the video stream.
#include <filesystem>
#include <functional>
#include <string>

namespace device {

inline constexpr double kPageVideoSeconds = 15;

// Any thread; blocks. `progress` gets 0 to 100 as the copy advances, each
// value once. "" on success, else the reason (nothing is left at `output`).
std::string TrimVideoFile(const std::filesystem::path& source, const std::filesystem::path& output,
                          double maxSeconds, const std::function<void(int)>& progress);

}  // namespace device

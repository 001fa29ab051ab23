#pragma once
// Trimming a gallery video for an album page: its first `maxSeconds`, one
// picture track and one sound track, copied without re-encoding from the
// start up to the cut (a copy may end in the middle of a group of pictures:
// the last frames before the cut still decode from what came before). Only
// what MP4 cannot carry is encoded again: PCM sound becomes AAC. A shorter
// video is copied whole. The display matrix travels with the video stream.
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

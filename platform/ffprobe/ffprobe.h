#pragma once
// Debian's ffprobe on a media file: what a player would read in it. It runs
// from an argument vector, no shell, so a file name is only a name.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ffprobe {

// ffprobe's JSON answer to "-show_streams" and `options` (e.g. "-show_format",
// "-count_frames"); null when it cannot run or read the file, the reason in `error`.
nlohmann::json Probe(const std::filesystem::path& file, const std::vector<std::string>& options,
                     std::string& error);

// The streams of one kind ("video", "audio").
std::vector<nlohmann::json> StreamsOf(const nlohmann::json& probe, const std::string& kind);

// A number ffprobe writes as text ("5.000000") or as a fraction ("30/1"); 0
// when it is neither.
double Number(const nlohmann::json& value);

}  // namespace ffprobe

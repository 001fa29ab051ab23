#pragma once
// What a video file is, without decoding it: the player, the gallery's video
// properties and trimming all need the same answers, the rotation above all
// (phones record portrait video as landscape frames plus a display matrix).
#include <optional>
#include <string>

namespace engine {

struct VideoProperties {
    double durationSeconds = 0;
    int width = 0;  // of the coded frames, before rotation
    int height = 0;
    int rotation = 0;  // clockwise degrees to show the frames upright: 0, 90, 180 or 270
    bool hasAudio = false;

    int DisplayWidth() const { return rotation % 180 == 0 ? width : height; }
    int DisplayHeight() const { return rotation % 180 == 0 ? height : width; }
};

// Any thread. Reads the container's header (and as little of the stream as
// the format needs). A file without a video stream, or one that does not
// open, answers nothing with the reason in `error`.
std::optional<VideoProperties> ProbeVideo(const std::string& path, std::string& error);

}  // namespace engine

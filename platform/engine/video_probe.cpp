/*
 * Opens a container with libavformat, picks its best video stream and reads size, rotation, sound
 * and duration from the stream parameters, with no frame decoded. Failures come back as text in
 * `error` and an empty result. The input is closed by its owner's destructor, so each early return
 * releases it.
 */
#include "platform/engine/video_probe.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>

namespace engine {
namespace {

struct InputFile {
    AVFormatContext* context = nullptr;
    // Closing a null context does nothing, which covers a failed open: libavformat frees the
    // context and nulls the pointer itself.
    ~InputFile() { avformat_close_input(&context); }
};

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The display matrix turns counter-clockwise; players and thumbnails want the
// clockwise turn that makes the picture upright.
int ClockwiseRotation(const AVStream& stream) {
    std::size_t size = 0;
    const std::uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // The matrix is nine 32-bit integers; shorter data would be read past its end, so it counts as
    // no rotation.
    if (size < 9 * sizeof(std::int32_t)) matrix = nullptr;
    if (!matrix) return 0;
    double degrees = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
    // A matrix that cannot be inverted gives NaN, which has no meaningful integer conversion.
    if (std::isnan(degrees)) return 0;
    int clockwise = static_cast<int>(std::lround(-degrees)) % 360;
    if (clockwise < 0) clockwise += 360;
    // Rounds to the nearest quarter turn: 89 gives 90, and 359 gives 360, which the last modulo
    // turns into 0. A reported +90 arrives here as 270.
    return (clockwise + 45) / 90 * 90 % 360;
}

}  // namespace

std::optional<VideoProperties> ProbeVideo(const std::string& path, std::string& error) {
    InputFile input;
    if (int code = avformat_open_input(&input.context, path.c_str(), nullptr, nullptr); code < 0) {
        error = "cannot open " + path + ": " + AvErrorText(code);
        return std::nullopt;
    }
    if (int code = avformat_find_stream_info(input.context, nullptr); code < 0) {
        error = "cannot read the streams of " + path + ": " + AvErrorText(code);
        return std::nullopt;
    }
    int video = av_find_best_stream(input.context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) {
        error = path + " holds no video stream";
        return std::nullopt;
    }
    const AVStream& stream = *input.context->streams[video];
    VideoProperties properties;
    properties.width = stream.codecpar->width;
    properties.height = stream.codecpar->height;
    properties.rotation = ClockwiseRotation(stream);
    properties.hasAudio =
        av_find_best_stream(input.context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    // The container's duration counts in AV_TIME_BASE units, so 12,500,000 is 12.5 seconds. The
    // fallback counts in the stream's own time base; with neither known, the duration stays 0.
    if (input.context->duration != AV_NOPTS_VALUE && input.context->duration > 0) {
        properties.durationSeconds = static_cast<double>(input.context->duration) / AV_TIME_BASE;
    } else if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        properties.durationSeconds =
            static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    }
    return properties;
}

}  // namespace engine

/*
 * Turns ffprobe's JSON report on a media file into one readable line per video or audio stream and
 * two flags for the kinds found. Streams of other kinds, such as subtitles, leave no trace, so a
 * readable file can give an empty summary, which is not the same as no summary.
 */
#include "apps/quillora/media_summary.h"

#include <fmt/format.h>

#include "platform/ffprobe/ffprobe.h"

namespace quillora {

std::optional<MediaSummary> SummariseMedia(const std::filesystem::path& file, std::string& error) {
    const auto probe = ffprobe::Probe(file, {}, error);
    if (probe.is_null()) return std::nullopt;
    MediaSummary summary;
    for (const auto& stream : probe.value("streams", nlohmann::json::array())) {
        const std::string kind = stream.value("codec_type", "");
        const std::string codec = stream.value("codec_name", "?");
        // ffprobe writes durations and rates as JSON strings, so they go through Number; a stream
        // without a duration counts as 0.
        const double seconds = ffprobe::Number(stream.value("duration", "0"));
        if (kind == "video") {
            summary.hasVideo = true;
            summary.streams.push_back(
                fmt::format("video: {}, {}x{}, {:.0f} fps, {:.2f} s", codec,
                            stream.value("width", 0), stream.value("height", 0),
                            ffprobe::Number(stream.value("avg_frame_rate", "0")), seconds));
        } else if (kind == "audio") {
            summary.hasAudio = true;
            summary.streams.push_back(fmt::format("audio: {}, {:.0f} Hz, {} channels, {:.2f} s",
                                                  codec,
                                                  ffprobe::Number(stream.value("sample_rate", "0")),
                                                  stream.value("channels", 0), seconds));
        }
    }
    return summary;
}

}  // namespace quillora

/*
 * Shortens a video by copying its compressed packets into a new MP4, without decoding or encoding
 * anything. Trim opens the input, lets AddStreams set up the output's streams, writes the header
 * and hands over to Copy, which moves packets until the cut and writes the trailer. This order
 * matters, as the header describes the streams and must precede the packets. TrimVideoFile wraps
 * it all and clears up after a failure.
 */
#include "platform/device/video_trim.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <system_error>
#include <vector>

namespace device {
namespace {

// Owns both files and the packet. The output's I/O handle was opened separately from its context,
// so it is closed first, and only if opening got that far.
struct Files {
    AVFormatContext* input = nullptr;
    AVFormatContext* output = nullptr;
    AVPacket* packet = av_packet_alloc();
    ~Files() {
        av_packet_free(&packet);
        avformat_close_input(&input);
        if (output) {
            if (output->pb) avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }
};

std::string AvError(const std::string& what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return what + ": " + text;
}

// Copies the streams a phone's player plays; data and subtitle tracks are
// left out. Returns the input-to-output stream map (-1: dropped).
std::string AddStreams(Files& f, std::vector<int>& map) {
    // The map is filled in place and the return value is the error text. For data, video and sound
    // tracks in that order it becomes {-1, 0, 1}.
    map.assign(f.input->nb_streams, -1);
    int next = 0;
    for (unsigned i = 0; i < f.input->nb_streams; ++i) {
        const AVStream* in = f.input->streams[i];
        const AVMediaType type = in->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
        AVStream* out = avformat_new_stream(f.output, nullptr);
        if (!out) return "out of memory";
        if (int code = avcodec_parameters_copy(out->codecpar, in->codecpar); code < 0) {
            return AvError("copy stream", code);
        }
        // The tag belongs to the source's container and MP4 may refuse it; zero lets the muxer
        // choose its own.
        out->codecpar->codec_tag = 0;
        out->time_base = in->time_base;
        // The display matrix is among this data; without it, a video filmed upright could play on
        // its side.
        for (int s = 0; s < in->nb_side_data; ++s) {
            const AVPacketSideData& side = in->side_data[s];
            std::uint8_t* copy = av_stream_new_side_data(out, side.type, side.size);
            if (!copy) return "out of memory";
            std::copy(side.data, side.data + side.size, copy);
        }
        map[i] = next++;
    }
    return next > 0 ? "" : "no picture or sound to copy";
}

std::string Copy(Files& f, const std::vector<int>& map, double maxSeconds,
                 const std::function<void(int)>& progress) {
    const int video = av_find_best_stream(f.input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A file with sound alone gets past AddStreams and is turned down here.
    if (video < 0) return "the file holds no video";
    const double total = f.input->duration > 0
                             ? std::min(maxSeconds, double(f.input->duration) / AV_TIME_BASE)
                             : maxSeconds;
    double cut = -1;  // seconds; known once the video reaches a keyframe past the limit
    int reported = -1;
    // Calls `progress` once for each whole percent, in order and without gaps: after 3, report(6)
    // passes on 4, 5 and 6, and a following report(5) does nothing. `progress` must hold a
    // function, since it is called at once with 0.
    auto report = [&](int percent) {
        for (int value = reported + 1; value <= percent; ++value) progress(value);
        reported = std::max(reported, percent);
    };
    report(0);
    while (av_read_frame(f.input, f.packet) >= 0) {
        const int index = f.packet->stream_index;
        const AVStream* in = f.input->streams[index];
        const std::int64_t stamp = f.packet->pts != AV_NOPTS_VALUE ? f.packet->pts : f.packet->dts;
        // A packet with no time stamp counts as second 0, so it cannot set the cut.
        const double seconds = stamp == AV_NOPTS_VALUE ? 0 : stamp * av_q2d(in->time_base);
        // The video ends before a keyframe, so the result can run past the limit: with a limit of
        // 15 and keyframes every 2 seconds, the cut falls at 16. If no keyframe follows the limit,
        // everything is copied.
        if (index == video && cut < 0 && seconds >= maxSeconds &&
            (f.packet->flags & AV_PKT_FLAG_KEY)) {
            cut = seconds;
        }
        // Once the cut is set, no more packets of the main video are kept, whatever their time.
        // Other streams are kept up to the cut's time, since their packets may lie later in the
        // file than the pictures they go with.
        const bool keep = map[index] >= 0 && (index == video ? cut < 0 : cut < 0 || seconds < cut);
        if (keep) {
            AVStream* out = f.output->streams[map[index]];
            // The muxer may have changed the output's time base while writing the header, so
            // stamps are converted here, per packet. The old byte position means nothing in the
            // new file and is reset to unknown.
            av_packet_rescale_ts(f.packet, in->time_base, out->time_base);
            f.packet->stream_index = map[index];
            f.packet->pos = -1;
            if (int code = av_interleaved_write_frame(f.output, f.packet); code < 0) {
                return AvError("write", code);
            }
            if (total > 0 && index == video) {
                // Held at 99 until the trailer is written, as the file is not complete before
                // that.
                report(std::min(99, static_cast<int>(seconds / total * 100)));
            }
        }
        // Writing already took over a kept packet's data; this releases the dropped ones.
        av_packet_unref(f.packet);
        if (cut >= 0 && index != video && seconds >= cut) break;
    }
    if (int code = av_write_trailer(f.output); code < 0) return AvError("finish", code);
    report(100);
    return "";
}

std::string Trim(const std::filesystem::path& source, const std::filesystem::path& output,
                 double maxSeconds, const std::function<void(int)>& progress) {
    Files f;
    if (!f.packet) return "out of memory";
    if (int code = avformat_open_input(&f.input, source.c_str(), nullptr, nullptr); code < 0) {
        return AvError("open " + source.string(), code);
    }
    if (int code = avformat_find_stream_info(f.input, nullptr); code < 0) {
        return AvError("read " + source.string(), code);
    }
    if (int code = avformat_alloc_output_context2(&f.output, nullptr, "mp4", output.c_str());
        code < 0) {
        return AvError("make " + output.string(), code);
    }
    std::vector<int> map;
    if (auto error = AddStreams(f, map); !error.empty()) return error;
    if (int code = avio_open(&f.output->pb, output.c_str(), AVIO_FLAG_WRITE); code < 0) {
        return AvError("open " + output.string(), code);
    }
    if (int code = avformat_write_header(f.output, nullptr); code < 0) {
        return AvError("start " + output.string(), code);
    }
    return Copy(f, map, maxSeconds, progress);
}

}  // namespace

std::string TrimVideoFile(const std::filesystem::path& source, const std::filesystem::path& output,
                          double maxSeconds, const std::function<void(int)>& progress) {
    // Trim has closed its files by the time it returns, so the partial output can be removed. A
    // failure to remove it is ignored in favour of the first error.
    const std::string error = Trim(source, output, maxSeconds, progress);
    if (!error.empty()) {
        std::error_code ignored;
        std::filesystem::remove(output, ignored);
    }
    return error;
}

}  // namespace device

/*
 * Cuts the start of a video into a new MP4 in one pass over the input. Trim opens the source,
 * AddTrack sets up the picture and then the sound, and Copy passes each packet to Keep, which
 * shifts its times to start at zero and either writes it directly or gives it to the sound
 * encoder. Both tracks must be added before the header is written, and the encoder must be
 * finished before the trailer. Errors are returned as text up to TrimVideoFile, which removes the
 * output when there is one.
 */
#include "platform/device/video_trim.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <system_error>

#include "platform/device/video_trim_sound.h"

namespace device {
namespace {

// Sound that ends before the picture must not keep the copy reading a long
// video: once the picture is this far past the cut, the copy ends.
constexpr double kInterleaveSeconds = 1;
// The unit of a container's own start time and duration, unlike packet times, which count in their
// stream's base.
constexpr AVRational kMicroseconds{1, AV_TIME_BASE};

// Owns both containers and the one packet reused for every read. Freeing the output context does
// not close its file, so the file is closed first.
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

// One input stream taken into the page; times in the input stream's base.
struct Track {
    // Once AddTrack has succeeded, exactly one of `copy` and `encoder` is set, and Keep chooses
    // its path by that.
    int input = -1;
    AVStream* copy = nullptr;                   // copied as it is
    std::unique_ptr<TrimSoundEncoder> encoder;  // or encoded again
    std::int64_t origin = 0;                    // the file's start
    std::int64_t cut = 0;                       // the end of the copy
    std::int64_t late = 0;                      // reading past this stops the copy
    std::int64_t stamp = AV_NOPTS_VALUE;        // the last one read
};

std::string AvError(const std::string& what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return what + ": " + text;
}

// Hostile files carry any 64-bit time: sums saturate instead of wrapping.
std::int64_t Plus(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum can only overflow when both terms have the same sign, so the sign of `b` tells which
    // limit was passed.
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

// Goes through whole microseconds: 15 s in a base of 1/90000 is 15,000,000 microseconds, then
// 1,350,000 ticks.
std::int64_t Ticks(double seconds, AVRational base) {
    return av_rescale_q(std::llround(seconds * AV_TIME_BASE), kMicroseconds, base);
}

std::string AddCopy(const AVStream& in, AVFormatContext* output, Track& track) {
    AVStream* out = avformat_new_stream(output, nullptr);
    if (!out) return "out of memory";
    if (int code = avcodec_parameters_copy(out->codecpar, in.codecpar); code < 0) {
        return AvError("copy stream", code);
    }
    // The tag belongs to the source's container and may mean nothing in MP4; zero lets the muxer
    // choose its own.
    out->codecpar->codec_tag = 0;
    // Only a request: the muxer may settle on another base when the header is written, so Keep
    // rescales to whatever the stream then has.
    out->time_base = in.time_base;
    for (int s = 0; s < in.nb_side_data; ++s) {
        const AVPacketSideData& side = in.side_data[s];
        std::uint8_t* copy = av_stream_new_side_data(out, side.type, side.size);
        if (!copy) return "out of memory";
        std::copy(side.data, side.data + side.size, copy);
    }
    track.copy = out;
    return "";
}

// The picture, or the sound, of input stream `index` into the output.
std::string AddTrack(Files& f, int index, double maxSeconds, Track& track) {
    const AVStream& in = *f.input->streams[index];
    // A file need not start at time zero. With a start of 2 s, a limit of 15 s and a base of
    // 1/1000, origin is 2000, cut 17000 and late 18000.
    const std::int64_t start = f.input->start_time == AV_NOPTS_VALUE ? 0 : f.input->start_time;
    track.input = index;
    track.origin = av_rescale_q(start, kMicroseconds, in.time_base);
    track.cut = Plus(track.origin, Ticks(maxSeconds, in.time_base));
    track.late = Plus(track.cut, Ticks(kInterleaveSeconds, in.time_base));
    const AVCodecID codec = in.codecpar->codec_id;
    // Only a definite yes leads to a copy; the query also has answers for no and for not known,
    // and both go on to the checks below.
    if (avformat_query_codec(f.output->oformat, codec, FF_COMPLIANCE_NORMAL) == 1) {
        return AddCopy(in, f.output, track);
    }
    if (in.codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
        return std::string("MP4 cannot carry the video's ") + avcodec_get_name(codec);
    }
    track.encoder = std::make_unique<TrimSoundEncoder>();
    return track.encoder->Open(in, f.output, maxSeconds);
}

// Until a track has shown a timestamp it does not count as past the cut, so reading goes on.
bool PastCut(const Track& track) {
    return track.stamp != AV_NOPTS_VALUE && track.stamp >= track.cut;
}

// Writes the packet read for `track` unless it lies past the cut. Pictures
// are cut in decoding order, so every kept frame keeps what it refers to.
std::string Keep(Files& f, Track& track, bool picture) {
    AVPacket& packet = *f.packet;
    // Pictures go by decoding time and sound by presentation time, each falling back to the other
    // when it is missing. A packet with neither is judged by the last stamp of its track.
    const std::int64_t stamp = picture && packet.dts != AV_NOPTS_VALUE ? packet.dts
                               : packet.pts != AV_NOPTS_VALUE          ? packet.pts
                                                                       : packet.dts;
    if (stamp != AV_NOPTS_VALUE) track.stamp = stamp;
    if (PastCut(track)) return "";
    // Done before the encoder branch, since Add expects times counted from the start of the copy.
    for (std::int64_t* time : {&packet.pts, &packet.dts}) {
        if (*time != AV_NOPTS_VALUE) *time = Plus(*time, -track.origin);
    }
    if (track.encoder) return track.encoder->Add(packet);
    const AVStream* in = f.input->streams[track.input];
    av_packet_rescale_ts(&packet, in->time_base, track.copy->time_base);
    packet.stream_index = track.copy->index;
    // The byte position described the source file and does not hold in the output.
    packet.pos = -1;
    // The muxer takes over the packet's reference and leaves the packet blank, so the unref in
    // Copy then has nothing left to release.
    if (int code = av_interleaved_write_frame(f.output, &packet); code < 0) {
        return AvError("write", code);
    }
    return "";
}

std::string Copy(Files& f, Track& video, Track* sound, double maxSeconds,
                 const std::function<void(int)>& progress) {
    const AVRational base = f.input->streams[video.input]->time_base;
    // The length that progress is measured against: with a limit of 15 s, a 40 s video gives 15
    // and a 6 s one gives 6. An unknown duration counts as the full limit.
    const double total = f.input->duration > 0
                             ? std::min(maxSeconds, double(f.input->duration) / AV_TIME_BASE)
                             : maxSeconds;
    int reported = -1;
    // Fills gaps and ignores steps back: after 3, a report of 6 calls 4, 5 and 6, and a later 5
    // calls nothing. Presentation times can step back because packets arrive in decoding order.
    auto report = [&](int percent) {
        for (int value = reported + 1; value <= percent; ++value) progress(value);
        reported = std::max(reported, percent);
    };
    report(0);
    // The picture must be past its cut in any case; the sound is waited for only until the picture
    // reaches `late`.
    auto done = [&] {
        return PastCut(video) && (!sound || PastCut(*sound) || video.stamp >= video.late);
    };
    while (!done() && av_read_frame(f.input, f.packet) >= 0) {
        const int index = f.packet->stream_index;
        std::string error;
        if (index == video.input) {
            // Read before Keep, which shifts the packet's times and may give the packet away.
            const std::int64_t pts = f.packet->pts;
            error = Keep(f, video, true);
            if (pts != AV_NOPTS_VALUE && total > 0 && !PastCut(video)) {
                const double seconds = double(Plus(pts, -video.origin)) * av_q2d(base);
                // At 4.5 s of 15 s this reports 30. It stops at 99 because 100 is kept for after
                // the trailer.
                report(static_cast<int>(std::clamp(seconds / total * 100, 0.0, 99.0)));
            }
        } else if (sound && index == sound->input) {
            error = Keep(f, *sound, false);
        }
        av_packet_unref(f.packet);
        if (!error.empty()) return error;
    }
    // The encoder still holds sound that has to reach the muxer before the trailer closes the
    // file.
    if (sound && sound->encoder) {
        if (auto error = sound->encoder->Finish(); !error.empty()) return error;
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
    // One picture and one sound track: streams the file adds later, further
    // sound tracks, subtitles and data stay out.
    const int videoIndex = av_find_best_stream(f.input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) return "the file holds no video";
    Track video;
    if (auto error = AddTrack(f, videoIndex, maxSeconds, video); !error.empty()) return error;
    // Passing the video's index makes FFmpeg prefer sound from the same program, where a file has
    // several.
    const int soundIndex =
        av_find_best_stream(f.input, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    Track sound;
    // A sound track we cannot carry leaves a silent page, not none.
    const bool withSound = soundIndex >= 0 && AddTrack(f, soundIndex, maxSeconds, sound).empty();
    if (int code = avio_open(&f.output->pb, output.c_str(), AVIO_FLAG_WRITE); code < 0) {
        return AvError("open " + output.string(), code);
    }
    if (int code = avformat_write_header(f.output, nullptr); code < 0) {
        return AvError("start " + output.string(), code);
    }
    return Copy(f, video, withSound ? &sound : nullptr, maxSeconds, progress);
}

}  // namespace

std::string TrimVideoFile(const std::filesystem::path& source, const std::filesystem::path& output,
                          double maxSeconds, const std::function<void(int)>& progress) {
    // Trim's handles are closed by the time it returns, so the removal below acts on a file no
    // longer open here.
    const std::string error = Trim(source, output, maxSeconds, progress);
    if (!error.empty()) {
        std::error_code ignored;
        std::filesystem::remove(output, ignored);
    }
    return error;
}

}  // namespace device

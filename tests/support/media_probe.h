/*
 * Reads a media file back as ffprobe's JSON, as its first picture in RGBA, or as a timeline of
 * when pictures and sound begin, end and cross a threshold. Both decoding functions open the
 * container, feed its packets to libavcodec and drain what a decoder still holds at the end. Calls
 * share no state: each opens the file anew and frees its own FFmpeg objects. A file that cannot be
 * opened gives an empty or -1 result, not a test failure, so callers must assert on it.
 */
#pragma once
// Checks of recorded files by outside judges: Debian's ffprobe reads what a
// player would, and libavcodec decodes the first picture back. Tests that
// include this link FFmpeg (PkgConfig::FFMPEG) and ffprobe.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ffprobe/ffprobe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace testing_support {

// ffprobe's JSON description of the streams and the container ("streams",
// "format"), with frames counted; null when ffprobe cannot read the file.
inline nlohmann::json ProbeMedia(const std::filesystem::path& file) {
    std::string error;
    return ffprobe::Probe(file, {"-count_frames", "-show_format"}, error);
}

using ffprobe::StreamsOf;

inline double ProbeNumber(const nlohmann::json& value) {
    return ffprobe::Number(value);
}

struct DecodedPicture {
    int width = 0;
    int height = 0;
    // After a decode this holds 64 spare bytes behind the pixels, so take the extent from width
    // and height, not from size().
    std::vector<std::uint8_t> rgba;  // rows top-down

    // Mean of each channel over a rectangle (top-left origin).
    std::vector<double> Mean(int x, int y, int w, int h) const {
        // The result is in R, G, B, A order, each 0 to 255. The rectangle must lie inside the
        // picture and not be empty, as nothing is clipped. In a picture 4 wide, column 1 of row 2
        // starts at byte (2 * 4 + 1) * 4 = 36.
        std::vector<double> sum(4, 0.0);
        for (int row = y; row < y + h; ++row) {
            for (int col = x; col < x + w; ++col) {
                for (int c = 0; c < 4; ++c) sum[c] += rgba[(row * width + col) * 4 + c];
            }
        }
        for (auto& s : sum) s /= static_cast<double>(w) * h;
        return sum;
    }
};

// The first picture of the file's first video stream, as RGBA; empty on failure.
inline DecodedPicture DecodeFirstPicture(const std::filesystem::path& file) {
    DecodedPicture picture;
    AVFormatContext* format = nullptr;
    // On failure avformat_open_input frees the context itself, so returning here leaks nothing.
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return picture;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (avformat_find_stream_info(format, nullptr) >= 0 && index >= 0) {
        const AVCodec* decoder = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[index]->codecpar);
        codec->thread_count = 1;
        bool got = false;
        if (avcodec_open2(codec, decoder, nullptr) >= 0) {
            // A decoder may take several packets before it gives a picture, so a failed receive
            // just moves on to the next packet.
            while (!got && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0) {
                    got = avcodec_receive_frame(codec, frame) >= 0;
                }
                av_packet_unref(packet);
            }
            // A null packet starts draining: in a very short file the decoder may hold its only
            // picture back until it knows no more input follows.
            if (!got && avcodec_send_packet(codec, nullptr) >= 0) {
                got = avcodec_receive_frame(codec, frame) >= 0;
            }
        }
        if (got) {
            picture.width = frame->width;
            picture.height = frame->height;
            // swscale's vector code may write up to a vector past the last pixel.
            picture.rgba.resize(static_cast<std::size_t>(frame->width) * frame->height * 4 + 64);
            SwsContext* sws = sws_getContext(frame->width, frame->height,
                                             static_cast<AVPixelFormat>(frame->format),
                                             frame->width, frame->height, AV_PIX_FMT_RGBA,
                                             SWS_BILINEAR, nullptr, nullptr, nullptr);
            std::uint8_t* dst[1] = {picture.rgba.data()};
            // Rows are packed without padding (320 pixels give 1280 bytes), as Mean's indexing
            // expects.
            int dstStride[1] = {frame->width * 4};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            sws_freeContext(sws);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return picture;
}

// When things happen in a recorded file, in seconds on its own timeline, as
// a player decodes it: the first picture brighter than `brightLuma` (mean of
// its luma plane), the first sample louder than `loudSample`, and where each
// track starts and ends. -1 for what never happens.
struct MediaTimeline {
    // -1 also means "not seen yet": ReadTimeline fills the start and first-time fields only while
    // they are negative.
    double pictureStart = -1, pictureEnd = -1, firstBrightPicture = -1;
    double soundStart = -1, soundEnd = -1, firstLoudSound = -1;
};

inline MediaTimeline ReadTimeline(const std::filesystem::path& file, double brightLuma,
                                  float loudSample) {
    MediaTimeline timeline;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return timeline;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return timeline;
    }
    // One slot per stream, null where no decoder could be opened; packets of such streams are
    // skipped.
    std::vector<AVCodecContext*> codecs(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodec* decoder = avcodec_find_decoder(format->streams[i]->codecpar->codec_id);
        if (!decoder) continue;
        codecs[i] = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codecs[i], format->streams[i]->codecpar);
        codecs[i]->thread_count = 1;
        // The decoder needs the packets' time unit to correct timestamps, for instance when it
        // drops an audio codec's priming samples.
        codecs[i]->pkt_timebase = format->streams[i]->time_base;
        if (avcodec_open2(codecs[i], decoder, nullptr) < 0) avcodec_free_context(&codecs[i]);
    }
    AVFrame* frame = av_frame_alloc();
    auto receive = [&](unsigned index) {
        AVCodecContext* codec = codecs[index];
        // Timestamps count in stream units: with a time base of 1/15360, 7680 is 0.5 seconds.
        const double base = av_q2d(format->streams[index]->time_base);
        // One packet can yield no frame or several, so this takes all that are ready.
        while (avcodec_receive_frame(codec, frame) >= 0) {
            const double start = static_cast<double>(frame->best_effort_timestamp) * base;
            if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
                double sum = 0;
                for (int row = 0; row < frame->height; ++row) {
                    for (int col = 0; col < frame->width; ++col) {
                        // Rows are linesize bytes apart, which can exceed the width; the padding
                        // stays out of the mean.
                        sum += frame->data[0][row * frame->linesize[0] + col];
                    }
                }
                if (timeline.pictureStart < 0) timeline.pictureStart = start;
                // Overwritten by each picture, so the last one decoded sets the end.
                timeline.pictureEnd = start + static_cast<double>(frame->pkt_duration) * base;
                if (timeline.firstBrightPicture < 0 &&
                    sum / (static_cast<double>(frame->width) * frame->height) > brightLuma) {
                    timeline.firstBrightPicture = start;
                }
            } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO &&
                       frame->format == AV_SAMPLE_FMT_FLTP) {
                const double rate = frame->sample_rate;
                const auto* samples = reinterpret_cast<const float*>(frame->data[0]);
                if (timeline.soundStart < 0) timeline.soundStart = start;
                timeline.soundEnd = start + frame->nb_samples / rate;
                // Stops at the first hit and is skipped for later frames. A frame starting at 0.5
                // s at 48000 Hz with its hit at sample 2400 gives 0.55 s.
                for (int i = 0; timeline.firstLoudSound < 0 && i < frame->nb_samples; ++i) {
                    if (std::abs(samples[i]) > loudSample)
                        timeline.firstLoudSound = start + i / rate;
                }
            }
            av_frame_unref(frame);
        }
    };
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        const auto index = static_cast<unsigned>(packet->stream_index);
        if (codecs[index] && avcodec_send_packet(codecs[index], packet) >= 0) receive(index);
        av_packet_unref(packet);
    }
    for (unsigned i = 0; i < codecs.size(); ++i) {
        // Without this drain the last frames would be lost and the end times come out too early.
        if (codecs[i] && avcodec_send_packet(codecs[i], nullptr) >= 0) receive(i);
        avcodec_free_context(&codecs[i]);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avformat_close_input(&format);
    return timeline;
}

}  // namespace testing_support

#pragma once
// Checks of recorded files by outside judges: Debian's ffprobe reads what a
// player would, and libavcodec decodes the first picture back. Tests that
// include this link FFmpeg (PkgConfig::FFMPEG) and ffprobe.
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
    std::vector<std::uint8_t> rgba;  // rows top-down

    // Mean of each channel over a rectangle (top-left origin).
    std::vector<double> Mean(int x, int y, int w, int h) const {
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
            while (!got && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0) {
                    got = avcodec_receive_frame(codec, frame) >= 0;
                }
                av_packet_unref(packet);
            }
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

}  // namespace testing_support

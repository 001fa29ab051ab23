#pragma once
// Checks of recorded files by outside judges: Debian's ffprobe reads what a
// player would, and libavcodec decodes the first picture back. Tests that
// include this link FFmpeg (PkgConfig::FFMPEG).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

extern char** environ;

namespace testing_support {

// ffprobe's JSON description of the streams and the container ("streams",
// "format"), with frames counted; null when ffprobe cannot read the file.
inline nlohmann::json ProbeMedia(const std::filesystem::path& file) {
    int fds[2];
    if (::pipe(fds) != 0) return nullptr;
    std::vector<std::string> args = {"/usr/bin/ffprobe", "-v",           "error", "-count_frames",
                                     "-show_streams",    "-show_format", "-of",   "json",
                                     file.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return nullptr;
    }
    return nlohmann::json::parse(out, nullptr, false);
}

// The streams of `probe` of one kind ("video", "audio").
inline std::vector<nlohmann::json> StreamsOf(const nlohmann::json& probe, const std::string& kind) {
    std::vector<nlohmann::json> found;
    for (const auto& s : probe.value("streams", nlohmann::json::array())) {
        if (s.value("codec_type", "") == kind) found.push_back(s);
    }
    return found;
}

// A number ffprobe writes as text ("2.000000") or as a fraction ("30/1").
inline double ProbeNumber(const nlohmann::json& value) {
    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    auto slash = text.find('/');
    if (slash == std::string::npos) return std::stod(text);
    double den = std::stod(text.substr(slash + 1));
    return den == 0 ? 0 : std::stod(text.substr(0, slash)) / den;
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

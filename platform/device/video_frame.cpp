/*
 * Opens a video with libavformat, feeds the packets of one video stream to its decoder until a
 * frame comes out, and converts that frame to RGBA in the caller's image. One local Input owns the
 * FFmpeg handles for the length of the call, so an early return at any step frees whatever exists
 * by then. Failures travel back as text, and an empty string means the picture was filled.
 */
#include "platform/device/video_frame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

#include "platform/engine/video/rgba_scaler.h"

namespace device {
namespace {

// FFmpeg's free functions accept null handles, so the destructor works from any half-finished
// state.
struct Input {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    ~Input() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

std::string Convert(Input& in, engine::PixelImage& image) {
    const AVFrame& f = *in.frame;
    // The size is checked before `image` is touched, so a frame refused here leaves it as it was.
    if (f.width <= 0 || f.height <= 0 || f.width > engine::MaxImageSide ||
        f.height > engine::MaxImageSide) {
        return "video frame size out of range";
    }
    image.width = f.width;
    image.height = f.height;
    if (!engine::ScaleToRgba(in.scaler, f, f.width, f.height, image.pixels)) {
        return "cannot convert the video's pixel format";
    }
    return "";
}

}  // namespace

std::string DecodeFirstVideoFrame(const std::filesystem::path& file, engine::PixelImage& frame) {
    Input in;
    if (!in.packet || !in.frame) return "out of memory";
    if (avformat_open_input(&in.format, file.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(in.format, nullptr) < 0) {
        return "cannot open the video " + file.string();
    }
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return file.string() + " has no video stream we can decode";
    in.codec = avcodec_alloc_context3(decoder);
    if (!in.codec ||
        avcodec_parameters_to_context(in.codec, in.format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(in.codec, decoder, nullptr) < 0) {
        return "cannot start the video decoder";
    }
    bool flushing = false;
    while (true) {
        // Asking for a frame before each new packet empties the decoder first, so it has room for
        // the packet that follows. EAGAIN means it needs more input.
        const int received = avcodec_receive_frame(in.codec, in.frame);
        if (received == 0) return Convert(in, frame);
        if (received != AVERROR(EAGAIN)) return "the video holds no picture";
        if (flushing) return "the video holds no picture";
        const int read = av_read_frame(in.format, in.packet);
        if (read < 0) {
            flushing = true;
            // A null packet starts draining: a decoder that holds frames back for reordering gives
            // them up only now, which a very short video may depend on.
            avcodec_send_packet(in.codec, nullptr);
            continue;
        }
        if (in.packet->stream_index == stream) avcodec_send_packet(in.codec, in.packet);
        // Each successful read hands over a packet reference, also for streams that are passed
        // over, so it is released on every round.
        av_packet_unref(in.packet);
    }
}

}  // namespace device

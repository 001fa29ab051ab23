/*
 * Encodes a short synthetic clip with FFmpeg: a sliding H.264 gradient beside an AAC sine tone.
 * WriteVideo opens both encoders, adds their streams to one output, writes the header, lets
 * WriteFrames paint and encode, then writes the trailer; that order matters, since the header
 * describes streams that must already exist. Picture and sound each pass through Encode, which
 * feeds the shared muxer. Errors travel up as text, with an empty string for success.
 */
#include "apps/sample_gallery_maker/video_art.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <memory>

namespace quillora::sample_gallery {
namespace {

// These also set the encoders' clocks: a picture timestamp counts frames and a sound timestamp
// counts samples.
constexpr int kFrameRate = 30;
constexpr int kSampleRate = 44100;

struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
// Closes the file, if it was opened, before the context that holds its handle goes away. Freeing
// the context also frees its streams.
struct OutputDeleter {
    void operator()(AVFormatContext* f) const {
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
using Codec = std::unique_ptr<AVCodecContext, CodecDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

std::string AvError(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

// Owns the encoder but not the stream, which belongs to the output context and is valid only as
// long as that is.
struct Track {
    Codec codec;
    AVStream* stream = nullptr;
};

// Sends one frame (or the flush, for null) and writes every packet it yields.
std::string Encode(AVFormatContext* output, Track& track, AVFrame* frame) {
    if (int code = avcodec_send_frame(track.codec.get(), frame); code < 0) {
        return AvError("encode", code);
    }
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    while (true) {
        int code = avcodec_receive_packet(track.codec.get(), packet.get());
        // EAGAIN means the encoder wants another frame before it gives more packets, and EOF that
        // a flush has been drained; both end the call normally.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return "";
        if (code < 0) return AvError("encode", code);
        // The muxer may choose another stream time base when it writes the header. Timestamp 30 in
        // units of 1/30 becomes 15360 if the stream counts in 1/15360.
        av_packet_rescale_ts(packet.get(), track.codec->time_base, track.stream->time_base);
        packet->stream_index = track.stream->index;
        // This call takes over the packet's data and leaves the packet blank, so the loop can use
        // it again.
        if (code = av_interleaved_write_frame(output, packet.get()); code < 0) {
            return AvError("write", code);
        }
    }
}

void PaintFrame(AVFrame& frame, const VideoSpec& shape, int index) {
    const double t = static_cast<double>(index) / kFrameRate;
    // The gradient moves 60 pixels a second, two per frame at 30 frames a second.
    const int shift = static_cast<int>(t * 60);
    for (int y = 0; y < shape.height; ++y) {
        // Rows are found through linesize, as FFmpeg may pad them beyond the picture's width.
        std::uint8_t* row = frame.data[0] + y * frame.linesize[0];
        for (int x = 0; x < shape.width; ++x) {
            // Brightness runs from 60 to 199 and wraps, staying below the bar's 235. In a 640 wide
            // frame, x = 320 gives 130 at shift 0, while x = 639 at shift 60 has wrapped to 72.
            row[x] = static_cast<std::uint8_t>(60 + ((x + shift) * 140 / shape.width) % 140);
        }
    }
    // The bright bar marks the top of the picture as the viewer should see it.
    const int bar = shape.height / 8;
    auto mark = [&](int x, int y) { frame.data[0][y * frame.linesize[0] + x] = 235; };
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            bool top = false;
            // The bar goes on the stored edge that the player's turn brings to the top: for 90, a
            // clockwise quarter turn lifts the left edge there. This must agree with the display
            // matrix set in OpenVideo.
            switch (shape.rotation) {
                case 90:
                    top = x < bar;
                    break;
                case 180:
                    top = y >= shape.height - bar;
                    break;
                case 270:
                    top = x >= shape.width - bar;
                    break;
                default:
                    top = y < bar;
            }
            if (top) mark(x, y);
        }
    }
    const double angle = shape.hue * M_PI / 180;
    // In YUV 4:2:0 each colour plane has half the width and half the height. The hue is an angle
    // around neutral 128, the same for the whole frame: hue 0 gives 218 and 128, hue 90 gives 128
    // and 218.
    for (int y = 0; y < shape.height / 2; ++y) {
        for (int x = 0; x < shape.width / 2; ++x) {
            frame.data[1][y * frame.linesize[1] + x] =
                static_cast<std::uint8_t>(128 + 90 * std::cos(angle));
            frame.data[2][y * frame.linesize[2] + x] =
                static_cast<std::uint8_t>(128 + 90 * std::sin(angle));
        }
    }
}

std::string OpenVideo(AVFormatContext* output, const VideoSpec& shape, Track& track) {
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) return "no H.264 encoder";
    track.codec.reset(avcodec_alloc_context3(h264));
    AVCodecContext& c = *track.codec;
    c.width = shape.width;
    c.height = shape.height;
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    c.time_base = {1, kFrameRate};
    c.framerate = {kFrameRate, 1};
    // At most one second passes between key frames. With no B-frames, packets leave in the order
    // in which they are shown.
    c.gop_size = kFrameRate;
    c.max_b_frames = 0;
    // Containers such as MP4 keep the codec headers once in the file rather than in the stream.
    // The flag has to be set before the encoder opens.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(c.priv_data, "preset", "veryfast", 0);
    if (int code = avcodec_open2(&c, h264, nullptr); code < 0) return AvError("H.264", code);
    track.stream = avformat_new_stream(output, nullptr);
    track.stream->time_base = c.time_base;
    // Copied after opening, when the encoder has filled in its headers; the muxer needs them from
    // here.
    avcodec_parameters_from_context(track.stream->codecpar, &c);
    if (shape.rotation != 0) {
        // A display matrix is nine 32-bit integers. It leaves the pixels as they are and must be
        // attached before the file's header is written.
        auto* matrix = reinterpret_cast<std::int32_t*>(
            av_stream_new_side_data(track.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * 4));
        if (!matrix) return "no memory for the display matrix";
        // Reads back as -rotation from av_display_rotation_get, the sign
        // players take as a clockwise turn.
        av_display_rotation_set(matrix, shape.rotation);
    }
    return "";
}

// One channel of planar float samples, so all the sound lies in the frame's first data plane.
// Opening the encoder also settles the frame size that WriteFrames reads.
std::string OpenAudio(AVFormatContext* output, Track& track) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return "no AAC encoder";
    track.codec.reset(avcodec_alloc_context3(aac));
    AVCodecContext& c = *track.codec;
    c.sample_fmt = AV_SAMPLE_FMT_FLTP;
    c.sample_rate = kSampleRate;
    c.bit_rate = 96000;
    av_channel_layout_default(&c.ch_layout, 1);
    c.time_base = {1, kSampleRate};
    if (output->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int code = avcodec_open2(&c, aac, nullptr); code < 0) return AvError("AAC", code);
    track.stream = avformat_new_stream(output, nullptr);
    track.stream->time_base = c.time_base;
    avcodec_parameters_from_context(track.stream->codecpar, &c);
    return "";
}

std::string WriteFrames(AVFormatContext* output, const VideoSpec& shape, Track& video,
                        Track& audio) {
    Frame picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = shape.width;
    picture->height = shape.height;
    Frame sound(av_frame_alloc());
    sound->format = AV_SAMPLE_FMT_FLTP;
    // The encoder sets how many samples it takes per frame; the buffer allocated below is sized
    // from this and the fields around it.
    sound->nb_samples = audio.codec->frame_size;
    sound->sample_rate = kSampleRate;
    av_channel_layout_copy(&sound->ch_layout, &audio.codec->ch_layout);
    if (av_frame_get_buffer(picture.get(), 0) < 0 || av_frame_get_buffer(sound.get(), 0) < 0) {
        return "no memory for frames";
    }
    const int frames = static_cast<int>(std::lround(shape.seconds * kFrameRate));
    const std::int64_t samples = std::llround(shape.seconds * kSampleRate);
    std::int64_t sample = 0;
    for (int index = 0; index < frames; ++index) {
        // The encoder may still hold a reference to the last picture. This gives the frame its own
        // copy in that case, so painting cannot alter a picture waiting to be encoded.
        av_frame_make_writable(picture.get());
        PaintFrame(*picture, shape, index);
        picture->pts = index;
        if (auto error = Encode(output, video, picture.get()); !error.empty()) return error;
        // Keep the sound up with the picture so the muxer interleaves them closely.
        while (sample < samples && sample * kFrameRate < (index + 1) * std::int64_t{kSampleRate}) {
            av_frame_make_writable(sound.get());
            // Fetched after the frame is made writable, since that can move the buffer.
            auto* data = reinterpret_cast<float*>(sound->data[0]);
            for (int i = 0; i < sound->nb_samples; ++i) {
                // The phase comes from the position in the whole clip, so the tone runs on without
                // clicks between frames. Hue 100 gives 540 Hz.
                data[i] = 0.2f * static_cast<float>(std::sin(2 * M_PI * (440 + shape.hue) *
                                                             (sample + i) / kSampleRate));
            }
            sound->pts = sample;
            // Frames are always full, so the sound may end slightly late: three seconds need
            // 132300 samples, and 130 frames of 1024 hold 133120.
            sample += sound->nb_samples;
            if (auto error = Encode(output, audio, sound.get()); !error.empty()) return error;
        }
    }
    // Null frames drain what the encoders still hold; without them the end of the clip would be
    // lost. Neither encoder takes frames after its flush.
    if (auto error = Encode(output, video, nullptr); !error.empty()) return error;
    return Encode(output, audio, nullptr);
}

}  // namespace

std::string WriteVideo(const std::filesystem::path& file, const VideoSpec& shape) {
    AVFormatContext* raw = nullptr;
    // With no format named, FFmpeg picks the container from the file name's extension.
    if (int code = avformat_alloc_output_context2(&raw, nullptr, nullptr, file.c_str()); code < 0) {
        return AvError("output", code);
    }
    std::unique_ptr<AVFormatContext, OutputDeleter> output(raw);
    Track video, audio;
    if (auto error = OpenVideo(output.get(), shape, video); !error.empty()) return error;
    if (auto error = OpenAudio(output.get(), audio); !error.empty()) return error;
    // Opened after both encoders, so a missing encoder is reported before a file is created.
    if (int code = avio_open(&output->pb, file.c_str(), AVIO_FLAG_WRITE); code < 0) {
        return AvError("open", code);
    }
    if (int code = avformat_write_header(output.get(), nullptr); code < 0) {
        return AvError("header", code);
    }
    if (auto error = WriteFrames(output.get(), shape, video, audio); !error.empty()) return error;
    // For MP4 the trailer writes the index of the samples, without which players cannot read the
    // file.
    if (int code = av_write_trailer(output.get()); code < 0) return AvError("trailer", code);
    return "";
}

}  // namespace quillora::sample_gallery

/*
 * Encodes pictures with libx264 and sound with AAC into one MP4 file through FFmpeg. The
 * constructor opens the video side and the file; the sound side opens with the first samples or
 * silence, and only then is the header written. Until that moment encoded video packets are held
 * in memory, for a recording without sound up to Finish. Pictures are timed by slot number, sound
 * by a running sample count, and Mux converts both to the stream's clock. Failed FFmpeg calls
 * surface as std::runtime_error, and Finish must come last.
 */
#include "platform/recorder/mp4_encoder.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace recorder {
namespace {

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg reports errors as negative numbers; zero and above count as success.
void Check(int code, const char* what) {
    if (code < 0) throw std::runtime_error(std::string(what) + ": " + ErrorText(code));
}

template <typename T>
T* Required(T* pointer, const char* what) {
    if (!pointer) throw std::runtime_error(std::string(what) + " failed");
    return pointer;
}

// FFmpeg's free functions take the address of a pointer and null it, so the deleters here and
// below pass their own copy.
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

}  // namespace

// The streams belong to `format` and are freed with it, hence the plain pointers.
struct MP4Encoder::State {
    MP4EncoderSettings settings;
    AVFormatContext* format = nullptr;
    CodecPtr video;
    CodecPtr audio;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    std::unique_ptr<SwsContext, ScalerDeleter> scaler;
    FramePtr picture;
    FramePtr sound;
    PacketPtr packet{av_packet_alloc()};
    // Video packets wait here until we know whether the file gets sound:
    // streams cannot be added once the header is written.
    std::vector<PacketPtr> held;
    bool headerWritten = false;
    std::int64_t soundFill = 0;  // samples in `sound` not yet encoded
    // Position of the next sound frame, in samples per channel since the start.
    std::int64_t soundPts = 0;

    ~State() {
        if (format) {
            // Still open only when Finish did not get as far as closing it, for instance after an
            // exception.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    void OpenVideo() {
        const AVCodec* codec = Required(avcodec_find_encoder_by_name("libx264"), "finding libx264");
        video.reset(Required(avcodec_alloc_context3(codec), "allocating the video encoder"));
        AVCodecContext* c = video.get();
        c->width = settings.width;
        c->height = settings.height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick lasts one frame, the inverse of the rate: at 30/1 a tick is 1/30 second, so
        // slot 45 is shown at 1.5 seconds.
        c->time_base = AVRational{settings.frameRateDen, settings.frameRateNum};
        c->framerate = AVRational{settings.frameRateNum, settings.frameRateDen};
        c->bit_rate = settings.bitrate;
        c->gop_size = settings.keyframeFrames;
        c->keyint_min = settings.keyframeFrames;
        c->thread_count = settings.threads;
        // These tags describe what swscale's default conversion yields, limited-range BT.601.
        // Changing them without the converter would make players show wrong colours.
        c->color_range = AVCOL_RANGE_MPEG;
        c->colorspace = AVCOL_SPC_SMPTE170M;
        c->color_primaries = AVCOL_PRI_SMPTE170M;
        c->color_trc = AVCOL_TRC_SMPTE170M;
        // MP4 keeps the codec setup in its header instead of in the packets. The flag works only
        // if set before the encoder is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "preset", settings.preset.c_str(), 0);
        // Without it x264 starts a new GOP at every cut, and the interval is no longer fixed.
        av_dict_set(&options, "x264-params", "scenecut=0", 0);
        int opened = avcodec_open2(c, codec, &options);
        // Freed before the check, which may throw.
        av_dict_free(&options);
        Check(opened, "opening libx264");

        videoStream = Required(avformat_new_stream(format, nullptr), "adding the video stream");
        videoStream->time_base = c->time_base;
        videoStream->avg_frame_rate = c->framerate;
        // Must follow the open, which produces the setup data that is copied here.
        Check(avcodec_parameters_from_context(videoStream->codecpar, c), "video parameters");

        picture.reset(Required(av_frame_alloc(), "allocating a picture"));
        picture->format = c->pix_fmt;
        picture->width = c->width;
        picture->height = c->height;
        Check(av_frame_get_buffer(picture.get(), 0), "allocating a picture");
        scaler.reset(
            Required(sws_getContext(c->width, c->height, AV_PIX_FMT_RGBA, c->width, c->height,
                                    AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr),
                     "creating the colour converter"));
    }

    void OpenAudio() {
        const AVCodec* codec = Required(avcodec_find_encoder(AV_CODEC_ID_AAC), "finding AAC");
        audio.reset(Required(avcodec_alloc_context3(codec), "allocating the audio encoder"));
        AVCodecContext* c = audio.get();
        // FFmpeg's own AAC encoder takes planar floats only.
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->sample_rate = settings.sampleRate;
        av_channel_layout_default(&c->ch_layout, settings.channelCount);
        // 64000 for mono, 128000 for stereo; more channels share those same 128000.
        c->bit_rate = 64000 * std::min(settings.channelCount, 2);
        // One tick per sample, so timestamps are plain sample counts.
        c->time_base = AVRational{1, settings.sampleRate};
        c->thread_count = 1;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Check(avcodec_open2(c, codec, nullptr), "opening the AAC encoder");

        audioStream = Required(avformat_new_stream(format, nullptr), "adding the sound stream");
        audioStream->time_base = c->time_base;
        Check(avcodec_parameters_from_context(audioStream->codecpar, c), "sound parameters");

        sound.reset(Required(av_frame_alloc(), "allocating a sound frame"));
        sound->format = c->sample_fmt;
        sound->sample_rate = c->sample_rate;
        // The encoder sets its frame size when opened, so the frame's buffer can be sized only
        // now.
        sound->nb_samples = c->frame_size;
        Check(av_channel_layout_copy(&sound->ch_layout, &c->ch_layout), "sound layout");
        Check(av_frame_get_buffer(sound.get(), 0), "allocating a sound frame");
    }

    // Runs once, from the first sound or from Finish, after the last stream was added. The
    // faststart flag makes the trailer step move the index to the front of the file.
    void WriteHeader() {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "+faststart", 0);
        int written = avformat_write_header(format, &options);
        av_dict_free(&options);
        Check(written, "writing the MP4 header");
        headerWritten = true;
        // Held packets still carry the encoder's clock. They can be converted only now, because
        // the muxer may choose another time base for the stream while writing the header.
        for (auto& held_packet : held) Mux(held_packet.get(), *video, videoStream);
        held.clear();
    }

    // If the muxer chose 1/15360 for a 30 fps video, timestamp 45 becomes 23040. The write takes
    // over the packet's data and leaves `p` blank, so the caller can use it again.
    void Mux(AVPacket* p, const AVCodecContext& codec, AVStream* stream) {
        av_packet_rescale_ts(p, codec.time_base, stream->time_base);
        p->stream_index = stream->index;
        Check(av_interleaved_write_frame(format, p), "writing a packet");
    }

    // Sends one frame and fetches the packets that are ready; the encoder may delay output, so
    // there may be none or several. A null frame tells it to hand out what it still keeps, after
    // which it takes no more frames.
    void Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
        Check(avcodec_send_frame(codec, frame), "encoding");
        while (true) {
            int received = avcodec_receive_packet(codec, packet.get());
            // EAGAIN means that it wants another frame first, EOF that it is drained; neither is a
            // failure.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            Check(received, "encoding");
            if (headerWritten) {
                Mux(packet.get(), *codec, stream);
            } else {
                // Only video gets here, as AddSamples writes the header before sound is encoded.
                // Moving the reference leaves the shared packet empty for the next round.
                held.emplace_back(av_packet_alloc());
                av_packet_move_ref(held.back().get(), packet.get());
            }
        }
    }

    // Sends what has gathered, a full frame or the short last one, and moves the clock on by that
    // many samples.
    void EncodeSound() {
        sound->nb_samples = static_cast<int>(soundFill);
        sound->pts = soundPts;
        Encode(audio.get(), audioStream, sound.get());
        soundPts += soundFill;
        soundFill = 0;
    }

    // Fills the planar sound frame from interleaved samples (null: silence),
    // encoding each time it is full.
    void AddSamples(const float* samples, std::int64_t frames) {
        // The sound stream must exist before the header, and the header before the first sound
        // packet, so both happen here in this order.
        if (!audio) {
            OpenAudio();
            WriteHeader();
        }
        const int channels = settings.channelCount;
        const int frameSize = audio->frame_size;
        while (frames > 0) {
            // The encoder may still hold the previous buffer; this gives the frame a fresh one if
            // so. Done only at the start of a frame, before samples are put in.
            if (soundFill == 0) Check(av_frame_make_writable(sound.get()), "sound frame");
            // With 1000 samples waiting, a frame size of 1024 and 1500 coming in, the rounds take
            // 24, 1024 and 452. The first two each complete a frame, and 452 stay for the next
            // call.
            auto take = std::min<std::int64_t>(frames, frameSize - soundFill);
            for (int ch = 0; ch < channels; ++ch) {
                auto* plane = reinterpret_cast<float*>(sound->extended_data[ch]) + soundFill;
                for (std::int64_t i = 0; i < take; ++i) {
                    // In stereo, sample 3 of channel 1 is at index 3 * 2 + 1 = 7.
                    plane[i] = samples ? samples[i * channels + ch] : 0.0f;
                }
            }
            // A null pointer must stay null, since it is the sign for silence.
            if (samples) samples += take * channels;
            frames -= take;
            soundFill += take;
            if (soundFill == frameSize) EncodeSound();
        }
    }
};

// Throws when a step fails; `_state` then cleans up what was already made. The video encoder is
// opened before the file, so settings it refuses do not touch a file at that path.
MP4Encoder::MP4Encoder(const MP4EncoderSettings& settings, const std::filesystem::path& file)
    : _state(std::make_unique<State>()) {
    // The encoders' statistics would fill the console at every recording.
    static const bool quiet = (av_log_set_level(AV_LOG_WARNING), true);
    (void)quiet;
    _state->settings = settings;
    Check(avformat_alloc_output_context2(&_state->format, nullptr, "mp4", file.c_str()),
          "creating the MP4 muxer");
    _state->OpenVideo();
    Check(avio_open(&_state->format->pb, file.c_str(), AVIO_FLAG_WRITE), "opening the file");
}

MP4Encoder::~MP4Encoder() = default;

void MP4Encoder::WriteFrame(const std::uint8_t* pixels, std::int64_t slot) {
    auto& s = *_state;
    // The encoder may still refer to the last picture's buffer, and overwriting that would spoil a
    // frame not yet encoded.
    Check(av_frame_make_writable(s.picture.get()), "picture");
    // The rows come bottom-up: start at the top row and walk back through memory.
    const std::uint8_t* top =
        pixels + static_cast<std::ptrdiff_t>(s.settings.height - 1) * s.settings.sourceStride;
    // With 4 rows of 400 bytes, reading starts at byte 1200 and steps by -400 down to 0, which
    // turns the picture upright without a copy.
    const int stride = -s.settings.sourceStride;
    sws_scale(s.scaler.get(), &top, &stride, 0, s.settings.height, s.picture->data,
              s.picture->linesize);
    // Slots must rise from call to call; a skipped one leaves the previous picture on screen
    // longer.
    s.picture->pts = slot;
    s.Encode(s.video.get(), s.videoStream, s.picture.get());
}

void MP4Encoder::WriteSamples(const float* samples, std::int64_t frames) {
    _state->AddSamples(samples, frames);
}

void MP4Encoder::WriteSilence(std::int64_t frames) {
    _state->AddSamples(nullptr, frames);
}

// Both encoders are drained before the trailer, whose index has to cover their last packets. Call
// it once, with no writes after it: a drained encoder takes no more frames.
void MP4Encoder::Finish() {
    auto& s = *_state;
    if (s.audio) {
        if (s.soundFill > 0) {
            // The encoder may not take a short last frame: pad it with silence.
            if (!(s.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
                // With 452 samples waiting in a frame of 1024, 572 of silence fill it, and
                // AddSamples encodes it at once.
                s.AddSamples(nullptr, s.audio->frame_size - s.soundFill);
            } else {
                s.EncodeSound();
            }
        }
        s.Encode(s.audio.get(), s.audioStream, nullptr);
    }
    s.Encode(s.video.get(), s.videoStream, nullptr);
    // No sound ever came: the file gets a video stream only, and the packets held so far are
    // written now.
    if (!s.headerWritten) s.WriteHeader();
    Check(av_write_trailer(s.format), "writing the MP4 index");
    // Closing here rather than in the destructor lets a failed last write reach the caller. It
    // also nulls the pointer, so ~State does not close it again.
    Check(avio_closep(&s.format->pb), "closing the file");
}

}  // namespace recorder

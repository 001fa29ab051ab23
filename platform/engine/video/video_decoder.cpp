/*
 * Runs one worker thread that opens the file, reads and decodes its packets, queues scaled and
 * turned pictures, and pushes resampled sound to the audio stream. The worker keeps its FFmpeg
 * state to itself; the queue, the spare buffers, the state and the pending seek are shared with
 * callers under one mutex, and one condition variable signals changes in both directions. A full
 * queue holds the worker back until a picture is taken. A seek empties the queue and leaves a
 * request, which the worker serves before its next read; pictures still being decoded for the old
 * position are thrown away.
 */
#include "platform/engine/video/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/audio/audio_output.h"
#include "platform/engine/video/rgba_scaler.h"
#include "platform/engine/video_probe.h"

namespace engine::detail {
namespace {

// Frames decoded ahead of the one shown: enough to ride out a slow frame,
// few enough that a 1080p queue stays under 25 MB.
constexpr std::size_t kQueuedFrames = 3;
// Pages are small; a phone's 4K video is scaled down on the worker.
constexpr int kMaxSide = 1920;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Copies `from` (w x h RGBA) into `to` turned clockwise by `rotation`.
void Rotate(const std::uint8_t* from, int w, int h, int rotation, std::uint8_t* to) {
    // Whole pixels are moved as 32-bit units. With w = 3 and h = 2, a quarter turn gives rows of
    // 2: the top left pixel goes to index 1 (top right) for 90, and to index 4 (bottom left) in
    // the default case, which serves 270.
    const auto* in = reinterpret_cast<const std::uint32_t*>(from);
    auto* out = reinterpret_cast<std::uint32_t*>(to);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t pixel = in[static_cast<std::size_t>(y) * w + x];
            switch (rotation) {
                case 90:
                    out[static_cast<std::size_t>(x) * h + (h - 1 - y)] = pixel;
                    break;
                case 180:
                    out[static_cast<std::size_t>(h - 1 - y) * w + (w - 1 - x)] = pixel;
                    break;
                default:
                    out[static_cast<std::size_t>(w - 1 - x) * h + y] = pixel;
                    break;
            }
        }
    }
}

}  // namespace

// Lives on the worker's stack in Run and is touched by that thread alone, so nothing here needs
// the mutex. It owns the FFmpeg objects, and the destructor copes with an Open that gave up
// halfway, because the free functions accept null.
struct VideoDecoder::Codecs {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int codedWidth = 0;  // after scaling, before rotation
    int codedHeight = 0;
    int rotation = 0;
    // The scaled picture before turning, kept between frames so that its memory is reused.
    std::vector<std::uint8_t> unrotated;
    std::vector<float> sound;
    std::int64_t nextIndex = 0;
    // Seconds. Pictures and sound timed before this are decoded but not handed on, which makes a
    // seek exact although decoding resumes at an earlier key frame.
    double dropBefore = 0.0;
    double lastPts = -1.0;
    // Stays set across seeks: once a picture has been converted, reaching the end without a new
    // one is a normal end, not a failure.
    bool anyPicture = false;
    AVChannelLayout soundLayout{};  // what the resampler takes
    int soundFormat = -1;
    int soundRate = 0;

    ~Codecs() {
        av_channel_layout_uninit(&soundLayout);
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        sws_freeContext(scaler);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        avformat_close_input(&format);
    }

    // The resampler takes what the frames carry: a stream may change its
    // channels, format or rate mid-file, and a resampler set up for other
    // input reads planes the frame does not have.
    bool ResampleFrom(const AVChannelLayout& layout, int format, int rate) {
        // The stored layout, format and rate only count while a resampler exists.
        if (resampler && format == soundFormat && rate == soundRate &&
            av_channel_layout_compare(&layout, &soundLayout) == 0) {
            return true;
        }
        swr_free(&resampler);
        av_channel_layout_uninit(&soundLayout);
        AVChannelLayout out;
        av_channel_layout_default(&out, AudioOutput::Channels());
        if (av_channel_layout_copy(&soundLayout, &layout) < 0 ||
            swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLT,
                                AudioOutput::OutputSampleRate(), &soundLayout,
                                static_cast<AVSampleFormat>(format), rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0) {
            // Leaves the resampler null, so the next frame tries again instead of matching the
            // layout already stored above.
            swr_free(&resampler);
            return false;
        }
        soundFormat = format;
        soundRate = rate;
        return true;
    }

    // Converts the frame's timestamp from its stream's time base: 45000 at 1/90000 is 0.5 seconds.
    // A frame without a timestamp gives -1.
    double Seconds(const AVFrame* f, int stream) const {
        const std::int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) return -1.0;
        return ts * av_q2d(format->streams[stream]->time_base);
    }
};

VideoDecoder::VideoDecoder(std::string path, std::shared_ptr<AudioStream> audio)
    : _path(std::move(path)), _audio(std::move(audio)) {
    // Started in the body, when every member the worker uses has been constructed.
    _thread = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex so that a worker about to wait cannot miss it. The join must end
        // before the members go, since the worker uses them until it returns.
        _stopping = true;
    }
    _changed.notify_all();
    _thread.join();
}

VideoDecoder::State VideoDecoder::GetState() const {
    std::lock_guard lock(_mutex);
    return _state;
}

std::string VideoDecoder::Error() const {
    std::lock_guard lock(_mutex);
    return _error;
}

VideoInfo VideoDecoder::Info() const {
    std::lock_guard lock(_mutex);
    return _info;
}

std::optional<double> VideoDecoder::FrontPts() const {
    std::lock_guard lock(_mutex);
    if (_queue.empty()) return std::nullopt;
    return _queue.front().pts;
}

bool VideoDecoder::PopFront(VideoFrame& frame) {
    {
        std::lock_guard lock(_mutex);
        if (_queue.empty()) return false;
        frame = std::move(_queue.front());
        _queue.pop_front();
    }
    // The worker may be waiting for this free place in the queue.
    _changed.notify_all();
    return true;
}

void VideoDecoder::Recycle(std::vector<std::uint8_t> buffer) {
    std::lock_guard lock(_mutex);
    // Keeps no more spares than the queue has places; a further buffer is simply freed.
    if (_spare.size() < kQueuedFrames) _spare.push_back(std::move(buffer));
}

bool VideoDecoder::Finished() const {
    std::lock_guard lock(_mutex);
    return _endOfFile && _queue.empty() && !_seekTo;
}

void VideoDecoder::WaitUntilSettled() const {
    std::unique_lock lock(_mutex);
    // The state must be Ready as well, so a file still being opened keeps the caller waiting even
    // though no seek is pending.
    _changed.wait(lock, [this] {
        return _stopping || _state == State::Failed ||
               (_state == State::Ready && !_seekTo &&
                (_endOfFile || _queue.size() >= kQueuedFrames));
    });
}

void VideoDecoder::Seek(double seconds) {
    {
        std::lock_guard lock(_mutex);
        for (auto& frame : _queue) {
            if (_spare.size() < kQueuedFrames) _spare.push_back(std::move(frame.rgba));
        }
        _queue.clear();
        // A second seek before the worker looks replaces the first, so only the latest position is
        // served.
        _seekTo = seconds;
        _endOfFile = false;
        // Flushed under the same mutex that queueSound holds while it checks for a seek and
        // pushes, so no sound from the old position can arrive after the flush.
        if (_audio) _audio->Flush(seconds);
    }
    _changed.notify_all();
}

void VideoDecoder::Run() {
    Codecs codecs;
    std::string error;
    // DecodeAll returns true only when the decoder is being stopped, so every other way out is a
    // failure.
    if (!Open(codecs, error) || !DecodeAll(codecs)) {
        std::lock_guard lock(_mutex);
        _state = State::Failed;
        // DecodeAll stores its own reason in _error, while Open passes one back through `error`;
        // the first is not overwritten.
        if (_error.empty()) _error = error;
        if (_audio) _audio->MarkEnded();
        _changed.notify_all();
    }
}

bool VideoDecoder::Open(Codecs& c, std::string& error) {
    int result = avformat_open_input(&c.format, _path.c_str(), nullptr, nullptr);
    if (result < 0) {
        error = AvError(result);
        return false;
    }
    if ((result = avformat_find_stream_info(c.format, nullptr)) < 0) {
        error = AvError(result);
        return false;
    }
    const AVCodec* videoCodec = nullptr;
    c.videoStream = av_find_best_stream(c.format, AVMEDIA_TYPE_VIDEO, -1, -1, &videoCodec, 0);
    if (c.videoStream < 0 || !videoCodec) {
        error = "no video stream";
        return false;
    }
    AVStream* stream = c.format->streams[c.videoStream];
    c.video = avcodec_alloc_context3(videoCodec);
    avcodec_parameters_to_context(c.video, stream->codecpar);
    // One thread: a 1080p page decodes several times faster than real time
    // on one core, and the codec's own thread pool would compete with the
    // renderer and the audio thread for nothing.
    c.video->thread_count = 1;
    if ((result = avcodec_open2(c.video, videoCodec, nullptr)) < 0) {
        error = AvError(result);
        return false;
    }
    if (c.video->width <= 0 || c.video->height <= 0) {
        error = "no picture size";
        return false;
    }
    // The longer side is limited and small pictures are never enlarged. Both sides are then
    // rounded to even numbers, at least 2: 3840 x 2160 becomes 1920 x 1080, and a width of 853
    // becomes 854.
    const double scale =
        std::min(1.0, static_cast<double>(kMaxSide) / std::max(c.video->width, c.video->height));
    c.codedWidth = std::max(2, static_cast<int>(std::lround(c.video->width * scale / 2)) * 2);
    c.codedHeight = std::max(2, static_cast<int>(std::lround(c.video->height * scale / 2)) * 2);
    // The gallery's probe reads the display matrix the same way thumbnails need it.
    std::string probeError;
    const auto properties = ProbeVideo(_path, probeError);
    // If the probe fails, the video still plays, without being turned.
    c.rotation = properties ? properties->rotation : 0;

    const AVCodec* audioCodec = nullptr;
    if (_audio) {
        c.audioStream =
            av_find_best_stream(c.format, AVMEDIA_TYPE_AUDIO, -1, c.videoStream, &audioCodec, 0);
    }
    if (c.audioStream >= 0 && audioCodec) {
        c.audio = avcodec_alloc_context3(audioCodec);
        avcodec_parameters_to_context(c.audio, c.format->streams[c.audioStream]->codecpar);
        if (avcodec_open2(c.audio, audioCodec, nullptr) < 0 ||
            !c.ResampleFrom(c.audio->ch_layout, c.audio->sample_fmt, c.audio->sample_rate)) {
            // A sound track we cannot read leaves a silent video, not none.
            avcodec_free_context(&c.audio);
            c.audioStream = -1;
        }
    } else {
        c.audioStream = -1;
    }
    // No sound will be pushed, so the stream is ended now.
    if (c.audioStream < 0 && _audio) _audio->MarkEnded();

    std::lock_guard lock(_mutex);
    // A quarter turn swaps the sides: 1920 x 1080 coded with rotation 90 is reported as 1080 x
    // 1920.
    const bool turned = c.rotation % 180 != 0;
    _info.width = turned ? c.codedHeight : c.codedWidth;
    _info.height = turned ? c.codedWidth : c.codedHeight;
    _info.rotation = c.rotation;
    _info.duration =
        c.format->duration > 0 ? static_cast<double>(c.format->duration) / AV_TIME_BASE : 0.0;
    _info.hasAudio = c.audioStream >= 0;
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
        _info.frameRate = av_q2d(stream->avg_frame_rate);
    }
    return true;
}

// Blocks while the queue is full. False means a stop or a seek came, and the picture in hand is to
// be dropped. Only the worker adds to the queue, so the room found is still there after the lock
// is released.
bool VideoDecoder::WaitForRoom() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _stopping || _seekTo || _queue.size() < kQueuedFrames; });
    return !_stopping && !_seekTo;
}

bool VideoDecoder::DecodeAll(Codecs& c) {
    const int w = c.codedWidth;
    const int h = c.codedHeight;
    const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;

    auto queuePicture = [&](AVFrame* f) {
        double pts = c.Seconds(f, c.videoStream);
        if (pts < 0) pts = c.lastPts + 1.0 / 30;  // a frame without a time follows the last
        c.lastPts = pts;
        // The small tolerance keeps a frame whose time falls just short of the seek target through
        // rounding.
        if (pts + 1e-6 < c.dropBefore) return;
        // Must be called without holding the mutex, which it locks itself.
        if (!WaitForRoom()) return;
        std::vector<std::uint8_t> buffer;
        {
            std::lock_guard lock(_mutex);
            if (!_spare.empty()) {
                buffer = std::move(_spare.back());
                _spare.pop_back();
            }
        }
        // Turning cannot be done in place, so a rotated video is scaled into the side buffer first
        // and turned into the one that is queued.
        std::vector<std::uint8_t>& scaled = c.rotation != 0 ? c.unrotated : buffer;
        if (!ScaleToRgba(c.scaler, *f, w, h, scaled)) return;
        if (c.rotation != 0) {
            buffer.resize(bytes);
            Rotate(c.unrotated.data(), w, h, c.rotation, buffer.data());
        }
        c.anyPicture = true;
        std::lock_guard lock(_mutex);
        // Scaling ran without the lock, so a seek may have emptied the queue meanwhile; this
        // picture would belong to the old position.
        if (_seekTo || _stopping) return;
        _queue.push_back({pts, c.nextIndex++, std::move(buffer)});
        _state = State::Ready;
        _changed.notify_all();
    };

    auto queueSound = [&](AVFrame* f) {
        if (!c.ResampleFrom(f->ch_layout, f->format, f->sample_rate)) return;
        // An upper bound per channel that includes samples the resampler still holds; the real
        // count is what swr_convert returns.
        const int room = swr_get_out_samples(c.resampler, f->nb_samples);
        if (room <= 0) return;
        c.sound.resize(static_cast<std::size_t>(room) * AudioOutput::Channels());
        // The output format is interleaved, so a single plane pointer is enough.
        auto* out = reinterpret_cast<std::uint8_t*>(c.sound.data());
        const int frames =
            swr_convert(c.resampler, &out, room, const_cast<const std::uint8_t**>(f->extended_data),
                        f->nb_samples);
        const double pts = c.Seconds(f, c.audioStream);
        if (frames <= 0 || (pts >= 0 && pts + 1e-6 < c.dropBefore)) return;
        std::lock_guard lock(_mutex);
        if (_seekTo || _stopping) return;
        _audio->Push(std::span<const float>(c.sound.data(), static_cast<std::size_t>(frames) *
                                                                AudioOutput::Channels()),
                     std::max(0.0, pts));
    };

    // Sends one packet (or the end, as null) and queues what comes out.
    auto decode = [&](AVCodecContext* codec, const AVPacket* packet, bool picture) {
        // The loop below takes out every ready frame after each packet, so the codec has room for
        // the next one.
        if (avcodec_send_packet(codec, packet) < 0) return;  // a damaged packet is skipped
        while (avcodec_receive_frame(codec, c.frame) >= 0) {
            if (picture) {
                queuePicture(c.frame);
            } else {
                queueSound(c.frame);
            }
            av_frame_unref(c.frame);
        }
    };

    while (true) {
        {
            std::unique_lock lock(_mutex);
            // At the end of the file the worker sleeps here until a seek or a stop; it does not
            // exit, so looping can reuse the open file.
            _changed.wait(lock, [this] { return _stopping || _seekTo || !_endOfFile; });
            if (_stopping) return true;
            if (_seekTo) {
                const double seconds = *_seekTo;
                _seekTo.reset();
                // The slow file work runs unlocked. A seek that arrives meanwhile sets the request
                // again and is served on the next turn.
                lock.unlock();
                const AVStream* stream = c.format->streams[c.videoStream];
                // The target in the video stream's units: 2.5 seconds at 1/90000 is 225000.
                const auto ts = static_cast<std::int64_t>(seconds / av_q2d(stream->time_base));
                av_seek_frame(c.format, c.videoStream, ts, AVSEEK_FLAG_BACKWARD);
                // Clears frames kept from the old position, and lets a codec that was drained at
                // the end accept packets again.
                avcodec_flush_buffers(c.video);
                if (c.audio) {
                    avcodec_flush_buffers(c.audio);
                    // Starting the resampler anew discards the samples it held from before the
                    // seek.
                    if (c.resampler) swr_init(c.resampler);
                }
                c.dropBefore = seconds;
                // A frame without a time that comes first after the seek is then given `seconds`
                // itself and is not dropped.
                c.lastPts = seconds - 1.0 / 30;
                // Numbering resumes at the target, as dropped frames take no index: 2 seconds at
                // 25 frames per second continues from 50.
                c.nextIndex = std::lround(seconds * av_q2d(stream->avg_frame_rate));
                continue;
            }
        }
        const int result = av_read_frame(c.format, c.packet);
        if (result < 0) {
            // The codecs hold back frames, so a null packet makes them give up the rest before the
            // end is announced.
            decode(c.video, nullptr, true);
            if (c.audio) decode(c.audio, nullptr, false);
            // The seek check and the end mark share one lock; otherwise a seek between them would
            // have its cleared end mark set again.
            std::lock_guard lock(_mutex);
            if (!c.anyPicture) {
                _error = "no picture in the file";
                return false;
            }
            // A seek asked for while the decoder was drained restarts the
            // file: this end belongs to the frames it threw away.
            if (_seekTo) continue;
            _endOfFile = true;
            if (_audio) _audio->MarkEnded();
            _changed.notify_all();
            continue;
        }
        if (c.packet->stream_index == c.videoStream) {
            decode(c.video, c.packet, true);
        } else if (c.packet->stream_index == c.audioStream) {
            decode(c.audio, c.packet, false);
        }
        // Releases the data of every packet read, including those of streams that are not decoded.
        av_packet_unref(c.packet);
    }
}

}  // namespace engine::detail

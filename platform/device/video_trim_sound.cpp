/*
 * Turns one sound track into AAC as the trimmer reads it. Add decodes a packet, Convert resamples
 * the result into a sample buffer, EncodeBuffered cuts that into frames of the encoder's size, and
 * Write passes the finished packets to the shared output. Encoders want fixed frame sizes while
 * decoded frames come in any size, hence the buffer between them. Open must succeed before the
 * first Add, the output's header must be written between the two, and Finish comes last, before
 * the trailer. Time is counted in output samples throughout, from `_nextPts` to `_endPts`.
 */
#include "platform/device/video_trim_sound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace device {
namespace {

// The sample rates AAC has a code for; Open resamples any other rate.
constexpr std::array kAacRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                  22050, 16000, 12000, 11025, 8000,  7350};
// Per channel; AAC holds at most 6 bits a sample, which low rates reach.
constexpr std::int64_t kAacChannelBitRate = 64000;
constexpr std::int64_t kAacMaxBitsPerSample = 6;

std::string CodecError(const std::string& what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return what + ": " + text;
}

}  // namespace

// The streams and the output are not freed here, as they belong to the containers. The handles may
// still be null if Open stopped early.
TrimSoundEncoder::~TrimSoundEncoder() {
    av_packet_free(&_packet);
    av_frame_free(&_frame);
    av_audio_fifo_free(_buffered);
    swr_free(&_resampler);
    avcodec_free_context(&_encoder);
    avcodec_free_context(&_decoder);
}

std::string TrimSoundEncoder::Open(const AVStream& input, AVFormatContext* output, double seconds) {
    // Both are kept as plain pointers, so the two containers must outlive every later Add and
    // Finish.
    _input = &input;
    _output = output;
    const AVCodecParameters& in = *input.codecpar;
    const AVCodec* decoder = avcodec_find_decoder(in.codec_id);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!decoder || !encoder) return "no codec for the sound";
    if (in.sample_rate <= 0 || in.ch_layout.nb_channels <= 0) return "the sound has no format";
    _decoder = avcodec_alloc_context3(decoder);
    _encoder = avcodec_alloc_context3(encoder);
    _frame = av_frame_alloc();
    _packet = av_packet_alloc();
    if (!_decoder || !_encoder || !_frame || !_packet) return "out of memory";
    if (int code = avcodec_parameters_to_context(_decoder, &in); code < 0) {
        return CodecError("read the sound's format", code);
    }
    // Raw sound may give only a channel count. The resampler has to know which speaker each
    // channel is, so the usual layout for that count is assumed.
    if (_decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&_decoder->ch_layout, _decoder->ch_layout.nb_channels);
    }
    if (int code = avcodec_open2(_decoder, decoder, nullptr); code < 0) {
        return CodecError("start the sound's decoder", code);
    }
    const bool aacRate =
        std::find(kAacRates.begin(), kAacRates.end(), in.sample_rate) != kAacRates.end();
    // A track at 22255 Hz, for example, is not in the list and comes out at 48000.
    _encoder->sample_rate = aacRate ? in.sample_rate : 48000;
    _encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    // Mono stays mono, and more than two channels are mixed down to stereo.
    av_channel_layout_default(&_encoder->ch_layout, std::min(2, in.ch_layout.nb_channels));
    // At 48000 Hz the smaller value is 64000, so stereo gets 128000; at 8000 Hz it is 6 * 8000 =
    // 48000 a channel.
    _encoder->bit_rate =
        std::min(kAacChannelBitRate, kAacMaxBitsPerSample * _encoder->sample_rate) *
        _encoder->ch_layout.nb_channels;
    _encoder->time_base = {1, _encoder->sample_rate};
    // The end of the copy in output samples: 15 s at 48000 Hz is 720000.
    _endPts = std::llround(seconds * _encoder->sample_rate);
    // MP4 keeps the codec's setup in its header rather than in the packets. The flag only works if
    // set before the encoder is opened.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) {
        _encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (int code = avcodec_open2(_encoder, encoder, nullptr); code < 0) {
        return CodecError("start the AAC encoder", code);
    }
    if (swr_alloc_set_opts2(&_resampler, &_encoder->ch_layout, _encoder->sample_fmt,
                            _encoder->sample_rate, &_decoder->ch_layout, _decoder->sample_fmt,
                            _decoder->sample_rate, 0, nullptr) < 0 ||
        swr_init(_resampler) < 0) {
        return "cannot convert the sound";
    }
    // The encoder's frame size is known only once it is open. This is just the starting capacity,
    // as the buffer grows when more is written.
    _buffered = av_audio_fifo_alloc(_encoder->sample_fmt, _encoder->ch_layout.nb_channels,
                                    _encoder->frame_size);
    // Added after the codecs and the resampler have started, so a sound refused by those steps
    // leaves no empty stream in the output.
    _stream = avformat_new_stream(output, nullptr);
    if (!_buffered || !_stream) return "out of memory";
    if (int code = avcodec_parameters_from_context(_stream->codecpar, _encoder); code < 0) {
        return CodecError("copy the sound's format", code);
    }
    _stream->time_base = _encoder->time_base;
    return "";
}

std::string TrimSoundEncoder::Add(const AVPacket& packet) {
    if (avcodec_send_packet(_decoder, &packet) < 0) return "";
    while (avcodec_receive_frame(_decoder, _frame) >= 0) {
        // Only the first decoded frame sets the position; from there it advances by samples
        // encoded. Sound that starts 0.5 s in begins at 24000 at 48000 Hz and so stays level with
        // the picture, and a start before zero becomes zero.
        if (_nextPts < 0) {
            const std::int64_t stamp = _frame->best_effort_timestamp;
            _nextPts = stamp == AV_NOPTS_VALUE
                           ? 0
                           : std::max<std::int64_t>(
                                 0, av_rescale_q(stamp, _input->time_base, _encoder->time_base));
        }
        std::string error = Convert(_frame);
        av_frame_unref(_frame);
        if (!error.empty()) return error;
        // Asks for full frames only; a remainder waits in the buffer for the next packet.
        if (error = EncodeBuffered(_encoder->frame_size); !error.empty()) return error;
    }
    return "";
}

std::string TrimSoundEncoder::Finish() {
    // The order follows the sound's path: first the resampler's remainder goes into the buffer,
    // then the buffer is emptied with a minimum of 1, which allows a short last frame, and then
    // the encoder is told to give up what it holds.
    if (std::string error = Convert(nullptr); !error.empty()) return error;
    if (std::string error = EncodeBuffered(1); !error.empty()) return error;
    return Write(nullptr);
}

// Resamples `decoded` (null: what the resampler still holds) into the
// buffer, no further than the end of the copy: one packet of a hostile file
// can hold hours of sound at a rate of a few samples a second.
std::string TrimSoundEncoder::Convert(const AVFrame* decoded) {
    // `_nextPts` moves only when samples are encoded, so buffered ones are subtracted too. With an
    // end of 720000, a position of 716800 and 500 buffered, 2700 more are wanted.
    const std::int64_t wanted =
        _endPts - std::max<std::int64_t>(_nextPts, 0) - av_audio_fifo_size(_buffered);
    // The resampler's figure is an upper bound that includes what it already holds. The conversion
    // lowers `nb_samples` to what it really produced.
    const int room = std::min<std::int64_t>(
        wanted, swr_get_out_samples(_resampler, decoded ? decoded->nb_samples : 0));
    if (room <= 0) return "";
    AVFrame* converted = av_frame_alloc();
    if (!converted) return "out of memory";
    converted->nb_samples = room;
    converted->sample_rate = _encoder->sample_rate;
    converted->format = _encoder->sample_fmt;
    av_channel_layout_copy(&converted->ch_layout, &_encoder->ch_layout);
    std::string error;
    if (av_frame_get_buffer(converted, 0) < 0) {
        error = "out of memory";
    } else if (int code = swr_convert_frame(_resampler, converted, decoded); code < 0) {
        error = CodecError("convert the sound", code);
    } else if (converted->nb_samples > 0 &&
               av_audio_fifo_write(_buffered, reinterpret_cast<void**>(converted->data),
                                   converted->nb_samples) < converted->nb_samples) {
        error = "out of memory";
    }
    av_frame_free(&converted);
    return error;
}

// Encodes whole encoder frames while at least `minimum` samples are buffered.
std::string TrimSoundEncoder::EncodeBuffered(int minimum) {
    // The second test ends the loop on an empty buffer even if `minimum` is zero.
    while (av_audio_fifo_size(_buffered) >= minimum && av_audio_fifo_size(_buffered) > 0) {
        AVFrame* chunk = av_frame_alloc();
        if (!chunk) return "out of memory";
        // With 2500 samples buffered and frames of 1024, a minimum of 1024 encodes two and leaves
        // 452; a minimum of 1 encodes those as well.
        chunk->nb_samples = std::min(_encoder->frame_size, av_audio_fifo_size(_buffered));
        chunk->format = _encoder->sample_fmt;
        chunk->sample_rate = _encoder->sample_rate;
        av_channel_layout_copy(&chunk->ch_layout, &_encoder->ch_layout);
        std::string error;
        if (av_frame_get_buffer(chunk, 0) < 0) {
            error = "out of memory";
        } else {
            av_audio_fifo_read(_buffered, reinterpret_cast<void**>(chunk->data), chunk->nb_samples);
            chunk->pts = std::max<std::int64_t>(_nextPts, 0);
            _nextPts = chunk->pts + chunk->nb_samples;
            error = Write(chunk);
        }
        av_frame_free(&chunk);
        if (!error.empty()) return error;
    }
    return "";
}

// Sends `frame` (null: the end) to the encoder and writes what comes out.
std::string TrimSoundEncoder::Write(const AVFrame* frame) {
    if (int code = avcodec_send_frame(_encoder, frame); code < 0) {
        return CodecError("encode the sound", code);
    }
    // One frame in does not mean one packet out: the encoder may hold it back or release several,
    // so this runs until it has no more to give.
    while (avcodec_receive_packet(_encoder, _packet) >= 0) {
        // The muxer may have changed the stream's base when it wrote the header.
        av_packet_rescale_ts(_packet, _encoder->time_base, _stream->time_base);
        _packet->stream_index = _stream->index;
        if (int code = av_interleaved_write_frame(_output, _packet); code < 0) {
            return CodecError("write the sound", code);
        }
    }
    return "";
}

}  // namespace device

#pragma once
// Inside the trimmer: a sound track MP4 cannot carry (a camera's PCM in a
// MOV) decoded and written again as AAC, in whole encoder frames.
#include <cstdint>
#include <string>

extern "C" {
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct AVAudioFifo;
struct SwrContext;
}

namespace device {

class TrimSoundEncoder {
  public:
    TrimSoundEncoder() = default;
    ~TrimSoundEncoder();
    TrimSoundEncoder(const TrimSoundEncoder&) = delete;
    TrimSoundEncoder& operator=(const TrimSoundEncoder&) = delete;

    // Adds the AAC stream to `output` (before its header), to end at
    // `seconds` from the start of the copy. "" or the reason.
    std::string Open(const AVStream& input, AVFormatContext* output, double seconds);
    // A packet of the input stream, its times from the start of the copy.
    // A damaged packet is skipped; "" or the reason writing failed.
    std::string Add(const AVPacket& packet);
    // Writes what is still buffered, the last frame short.
    std::string Finish();

  private:
    std::string Convert(const AVFrame* decoded);
    std::string EncodeBuffered(int minimum);
    std::string Write(const AVFrame* frame);

    AVFormatContext* _output = nullptr;
    AVStream* _stream = nullptr;
    const AVStream* _input = nullptr;
    AVCodecContext* _decoder = nullptr;
    AVCodecContext* _encoder = nullptr;
    SwrContext* _resampler = nullptr;
    AVAudioFifo* _buffered = nullptr;
    AVFrame* _frame = nullptr;
    AVPacket* _packet = nullptr;
    std::int64_t _nextPts = -1;  // in samples; known from the first decoded sound
    std::int64_t _endPts = 0;
};

}  // namespace device

#pragma once
// The sound of a video player on its way to an audio source: the decode
// thread pushes samples already converted to the output's rate and channels,
// the audio thread pulls them while the player is playing. What has been
// pulled is the player's audio clock. Any thread.
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace engine {

class AudioStream {
  public:
    AudioStream(int channels, int sampleRate, int capacityFrames);

    int Channels() const { return _channels; }

    // Decode thread. `pts` is the time of the first frame pushed, used only
    // when the stream is empty after a flush. When nobody pulls (the source
    // is paused) the oldest samples are dropped, so the decoder never waits
    // on sound and the clock still tells where the stream stands.
    void Push(std::span<const float> samples, double pts);
    void MarkEnded();

    // Audio thread: frames pulled into `out`, nothing unless flowing.
    int Pull(std::span<float> out);

    // Main thread: whether pulling advances the stream (the player plays).
    void SetFlowing(bool flowing);
    // After a seek: empties the stream; its clock starts again at `pts`.
    void Flush(double pts);

    // Seconds of the next frame to be pulled.
    double Clock() const;
    // Frames pulled since the last flush.
    std::int64_t PulledFrames() const;
    // The decoder sent its last sample and all of it was pulled or dropped.
    bool Exhausted() const;

  private:
    const int _channels;
    const int _sampleRate;
    mutable std::mutex _mutex;
    std::vector<float> _ring;
    std::size_t _start = 0;  // in samples
    std::size_t _size = 0;
    double _startPts = 0.0;
    bool _havePts = false;
    std::int64_t _consumed = 0;  // frames pulled or dropped since the flush
    std::int64_t _pulled = 0;
    bool _flowing = false;
    bool _ended = false;
};

}  // namespace engine

/*
 * A ring of interleaved samples between a producer that pushes decoded sound and the mixer that
 * pulls it, which also tells the time of the sound reached so far. The clock is the time given
 * with the first push plus the frames that have left the ring. Every method locks the stream's own
 * mutex, so the two sides may be on different threads.
 */
#include "platform/engine/audio/audio_stream.h"

#include <algorithm>

namespace engine {

AudioStream::AudioStream(int channels, int sampleRate, int capacityFrames)
    : _channels(channels),
      _sampleRate(sampleRate),
      _ring(static_cast<std::size_t>(capacityFrames) * channels) {}

void AudioStream::Push(std::span<const float> samples, double pts) {
    std::lock_guard lock(_mutex);
    // Only the first push after a start or Flush sets the time base; later ones are taken to
    // follow on without a gap.
    if (!_havePts) {
        _startPts = pts;
        _havePts = true;
    }
    const std::size_t capacity = _ring.size();
    for (float sample : samples) {
        if (_size == capacity) {
            // Drop a whole frame so channels stay in step.
            _start = (_start + _channels) % capacity;
            _size -= _channels;
            // A dropped frame counts as consumed, so Clock still matches the oldest sample kept,
            // but not as pulled.
            ++_consumed;
        }
        _ring[(_start + _size) % capacity] = sample;
        ++_size;
    }
}

void AudioStream::MarkEnded() {
    std::lock_guard lock(_mutex);
    _ended = true;
}

int AudioStream::Pull(std::span<float> out) {
    std::lock_guard lock(_mutex);
    if (!_flowing) return 0;
    const std::size_t capacity = _ring.size();
    // Rounded down to whole frames: with 1501 stereo samples held and 2048 asked for, 1500 are
    // taken, which is 750 frames.
    const std::size_t samples = std::min(out.size(), _size) / _channels * _channels;
    for (std::size_t i = 0; i < samples; ++i) out[i] = _ring[(_start + i) % capacity];
    _start = (_start + samples) % capacity;
    _size -= samples;
    const auto frames = static_cast<std::int64_t>(samples / _channels);
    _consumed += frames;
    _pulled += frames;
    return static_cast<int>(frames);
}

void AudioStream::SetFlowing(bool flowing) {
    std::lock_guard lock(_mutex);
    _flowing = flowing;
}

void AudioStream::Flush(double pts) {
    std::lock_guard lock(_mutex);
    _start = _size = 0;
    // Clock reads `pts` at once after a seek, until the next push brings the exact time.
    _startPts = pts;
    _havePts = false;
    _consumed = _pulled = 0;
    _ended = false;
}

double AudioStream::Clock() const {
    std::lock_guard lock(_mutex);
    // From a start of 2.0 s, 24000 frames consumed at 48000 Hz give 2.5 s.
    return _startPts + static_cast<double>(_consumed) / _sampleRate;
}

std::int64_t AudioStream::PulledFrames() const {
    std::lock_guard lock(_mutex);
    return _pulled;
}

bool AudioStream::Exhausted() const {
    std::lock_guard lock(_mutex);
    // The end mark alone is not enough, as samples pushed before it may still be waiting to be
    // played.
    return _ended && _size == 0;
}

}  // namespace engine

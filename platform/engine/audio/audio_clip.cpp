/*
 * Holds a clip's samples in a shared buffer that works as a ring: SetData and GetData wrap at its
 * end, and Read walks it at a fractional pace for the mixer. Each of the three holds the clip's
 * mutex for its whole call, so a reader never meets a half-written block. An empty handle is valid
 * to call: the getters give an empty name or zeros, and the others report failure or no frames.
 */
#include "platform/engine/audio/audio_clip.h"

#include <mutex>

namespace engine {

// Only `samples` changes after Create has filled in the rest, so the getters read the other fields
// without the mutex.
struct AudioClip::Data {
    std::string name;
    int frames;
    int channels;
    int frequency;
    mutable std::mutex mutex;
    std::vector<float> samples;
};

AudioClip AudioClip::Create(std::string name, int frames, int channels, int frequency) {
    // Ten minutes of 8 channels at 192 kHz is far beyond any clip we make.
    constexpr long long kMaxSamples = 10LL * 60 * 192000 * 8;
    // The product is widened to long long first, as frames times channels can overflow an int.
    // Refusing zero sizes also means the buffer is never empty, which the modulo in SetData and
    // GetData relies on.
    if (frames <= 0 || channels <= 0 || channels > 8 || frequency <= 0 ||
        static_cast<long long>(frames) * channels > kMaxSamples) {
        return {};
    }
    AudioClip clip;
    clip._data = std::make_shared<Data>();
    clip._data->name = std::move(name);
    clip._data->frames = frames;
    clip._data->channels = channels;
    clip._data->frequency = frequency;
    clip._data->samples.assign(static_cast<std::size_t>(frames) * channels, 0.0f);
    return clip;
}

const std::string& AudioClip::Name() const {
    static const std::string none;
    return _data ? _data->name : none;
}
int AudioClip::Frames() const {
    return _data ? _data->frames : 0;
}
int AudioClip::Channels() const {
    return _data ? _data->channels : 0;
}
int AudioClip::Frequency() const {
    return _data ? _data->frequency : 0;
}

bool AudioClip::SetData(std::span<const float> samples, int offsetFrames) {
    if (!_data || offsetFrames < 0) return false;
    std::lock_guard lock(_data->mutex);
    const std::size_t total = _data->samples.size();
    // In a stereo clip of 100 frames (200 samples), offset 150 gives 300 % 200 = 100, the start of
    // frame 50.
    std::size_t at = (static_cast<std::size_t>(offsetFrames) * _data->channels) % total;
    for (float sample : samples) {
        _data->samples[at] = sample;
        if (++at == total) at = 0;
    }
    return true;
}

bool AudioClip::GetData(std::span<float> samples, int offsetFrames) const {
    if (!_data || offsetFrames < 0) return false;
    std::lock_guard lock(_data->mutex);
    const std::size_t total = _data->samples.size();
    std::size_t at = (static_cast<std::size_t>(offsetFrames) * _data->channels) % total;
    for (float& sample : samples) {
        sample = _data->samples[at];
        if (++at == total) at = 0;
    }
    return true;
}

int AudioClip::Read(std::span<float> out, int outChannels, double& position, double step,
                    bool loop) const {
    if (!_data || outChannels <= 0) return 0;
    std::lock_guard lock(_data->mutex);
    const int frames = static_cast<int>(out.size()) / outChannels;
    const int channels = _data->channels;
    for (int i = 0; i < frames; ++i) {
        if (position >= _data->frames) {
            if (!loop) return i;
            // Takes off whole clip lengths and keeps the fraction, so the loop stays in time:
            // 2500.5 in a clip of 1000 frames becomes 500.5.
            position -= _data->frames * static_cast<int>(position / _data->frames);
        }
        // The fraction is cut off, not interpolated: at a step of 0.5 each clip frame is played
        // twice.
        const float* in = &_data->samples[static_cast<std::size_t>(position) * channels];
        for (int c = 0; c < outChannels; ++c) {
            out[static_cast<std::size_t>(i) * outChannels + c] =
                in[channels == 1 ? 0 : c % channels];
        }
        // `position` belongs to the caller, who passes it back to go on from here in the next
        // block.
        position += step;
    }
    return frames;
}

}  // namespace engine

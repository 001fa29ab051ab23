#pragma once
// Sound samples that audio sources play: interleaved floats at a frequency of
// their own. AudioClip is a handle; copies share one buffer. Any thread may
// write or read it (a microphone fills its clip while the mixer plays it).
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    AudioClip() = default;  // no clip

    // A silent clip of `frames` sample frames. Nothing for sizes out of range.
    static AudioClip Create(std::string name, int frames, int channels, int frequency);

    explicit operator bool() const { return _data != nullptr; }
    const std::string& Name() const;
    int Frames() const;
    int Channels() const;
    int Frequency() const;

    // Copies interleaved samples in from `offsetFrames`, wrapping at the
    // clip's end as a looping recording does. False without a clip.
    bool SetData(std::span<const float> samples, int offsetFrames);
    // Copies samples out from `offsetFrames`, wrapping the same way.
    bool GetData(std::span<float> samples, int offsetFrames) const;

    // What an audio source plays from the clip: frames into `out` with
    // `outChannels` interleaved (mono is spread, extra channels dropped),
    // starting at `position` (in clip frames) and stepping `step` clip frames
    // per frame, wrapping when `loop`. Returns the frames written; fewer than
    // asked when an unlooped clip ends.
    int Read(std::span<float> out, int outChannels, double& position, double step, bool loop) const;

    friend bool operator==(const AudioClip& a, const AudioClip& b) { return a._data == b._data; }

  private:
    struct Data;
    std::shared_ptr<Data> _data;
};

}  // namespace engine

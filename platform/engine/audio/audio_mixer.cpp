/*
 * Sums the voices that are playing into one output block. Mix renders each voice alone into a
 * scratch buffer, lets its block handler see or change it, then adds it to the output at the
 * voice's volume. It holds the mutex throughout, while Add and Remove leave locking to their
 * caller.
 */
#include "platform/engine/audio/audio_mixer.h"

#include <algorithm>

namespace engine::detail {

AudioMixer& AudioMixer::Instance() {
    static AudioMixer mixer;
    return mixer;
}

void AudioMixer::Add(std::shared_ptr<AudioVoice> voice) {
    _voices.push_back(std::move(voice));
}

void AudioMixer::Remove(const AudioVoice* voice) {
    std::erase_if(_voices, [voice](const auto& v) { return v.get() == voice; });
}

void AudioMixer::Mix(std::span<float> out, int channels, int sampleRate) {
    std::lock_guard lock(_mutex);
    std::fill(out.begin(), out.end(), 0.0f);
    if (_scratch.size() != out.size()) _scratch.resize(out.size());
    std::span<float> block(_scratch);
    for (const auto& voice : _voices) {
        if (!voice->enabled || !voice->playing || voice->paused) continue;
        std::fill(block.begin(), block.end(), 0.0f);
        // A stream wins over a clip. The count Pull returns is not needed: whatever it leaves
        // unfilled stays silent from the fill above.
        if (voice->stream) {
            voice->stream->Pull(block);
        } else if (voice->clip) {
            // A 44100 Hz clip on a 48000 Hz output steps 0.91875 clip frames per output frame,
            // which keeps its pitch.
            const double step = static_cast<double>(voice->clip.Frequency()) / sampleRate;
            const int frames = static_cast<int>(block.size()) / channels;
            const int read = voice->clip.Read(block, channels, voice->position, step, voice->loop);
            // An unlooped clip ran out. With 300 of 1024 frames left, those 300 are still mixed,
            // followed by silence, and the voice is rewound.
            if (read < frames) {
                voice->playing = false;
                voice->position = 0.0;
            }
            if (read == 0) continue;
        }
        // The handler sees what the source plays, before its volume and mute:
        // a muted source still hands its samples to whoever listens.
        if (voice->blockHandler) voice->blockHandler(block, channels);
        // The position has already moved on, so unmuting joins the sound where it would have been.
        if (voice->mute) continue;
        for (std::size_t i = 0; i < out.size(); ++i) out[i] += block[i] * voice->volume;
    }
}

}  // namespace engine::detail

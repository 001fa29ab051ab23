#include "platform/engine/audio/microphone.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>

#include "platform/engine/debug.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/settings.h"
#include "platform/engine/time.h"

namespace engine {
namespace {

constexpr const char* kToneDevice = "Tone generator";

// Lives on the heap behind a unique_ptr because SDL keeps its raw address as callback data, so it
// must not move while the device is open.
struct Capture {
    std::string device;
    AudioClip clip;
    bool loop = true;
    int frequency = 0;
    // Total frames since the start, not wrapped at the clip's end; readers take the remainder
    // themselves.
    std::atomic<std::int64_t> written{0};
    std::atomic<bool> recording{true};
    bool isDefault = false;  // the first of the device list when it started
    SDL_AudioDeviceID sdl = 0;
    // Stand-ins: the unscaled time capture began, and a file's samples
    // (empty: the tone).
    Ticks start{0};
    std::vector<float> file;

    // The SDL thread or the main thread; one writer per capture.
    void Write(std::span<const float> mono) {
        if (!recording.load()) return;
        const std::int64_t frames = clip.Frames();
        std::int64_t at = written.load();
        std::size_t count = mono.size();
        // Without looping, only what still fits is taken: in a 48000-frame clip at 47000, a block
        // of 1024 is cut to 1000 and recording ends. With looping the whole block goes in and
        // SetData wraps it.
        if (!loop) count = static_cast<std::size_t>(std::min<std::int64_t>(count, frames - at));
        clip.SetData(mono.first(count), static_cast<int>(at % frames));
        // Stored after the samples are in the clip, so a position read on another thread never
        // runs ahead of the data.
        written.store(at + static_cast<std::int64_t>(count));
        if (!loop && at + static_cast<std::int64_t>(count) >= frames) recording.store(false);
    }

    static void SdlCallback(void* self, Uint8* stream, int bytes) {
        // The device is opened as mono float, so one float is one frame: 4096 bytes make 1024
        // frames.
        static_cast<Capture*>(self)->Write(
            std::span<const float>(reinterpret_cast<const float*>(stream), bytes / sizeof(float)));
    }

    // Main thread, at the start of a frame: a stand-in delivers what is due
    // by now and 100 ms more, so whoever plays the clip never overtakes it.
    void DeliverStandIn() {
        const std::int64_t elapsed = (Time::UnscaledTicks() - start).count();
        // Whole milliseconds and the remainder are scaled apart to keep the products within 64
        // bits. At 48000 Hz, 16,666,667 ns gives 768 + 32 frames, plus 4800 of lead, so 5600 are
        // due.
        const std::int64_t due = elapsed / 1'000'000 * frequency / 1000 +
                                 elapsed % 1'000'000 * frequency / 1'000'000'000 + frequency / 10;
        std::vector<float> chunk;
        // Write moves the counter, so it is read again each round; an unlooped clip that fills up
        // clears recording and ends the loop early.
        for (std::int64_t at = written.load(); at < due && recording.load(); at = written.load()) {
            chunk.resize(static_cast<std::size_t>(std::min<std::int64_t>(due - at, 4096)));
            for (std::size_t i = 0; i < chunk.size(); ++i) {
                // Counting from the start of the capture keeps the tone's phase and the file's
                // loop point continuous across chunks.
                std::int64_t n = at + static_cast<std::int64_t>(i);
                chunk[i] =
                    file.empty()
                        ? 0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 *
                                                              static_cast<double>(n) / frequency))
                        : file[static_cast<std::size_t>(n %
                                                        static_cast<std::int64_t>(file.size()))];
            }
            Write(chunk);
        }
    }

    ~Capture() {
        if (sdl != 0) {
            // Closing waits for a running callback, and it happens before the members are
            // destroyed, so the callback never sees a dead clip.
            SDL_CloseAudioDevice(sdl);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
};

struct Captures {
    std::vector<std::unique_ptr<Capture>> captures;
    bool hooked = false;
};

Captures& TheCaptures() {
    static Captures state;
    return state;
}

std::string Setting() {
    return Settings::Current().microphone;
}

std::vector<std::string> CaptureDevices() {
    std::vector<std::string> names;
    // SDL counts subsystem starts, so this pair leaves a capture that is already open undisturbed.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
    for (int i = 0; i < SDL_GetNumAudioDevices(1); ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        names.emplace_back(name ? name : "microphone");
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

template <typename T>
T ReadLittle(const std::string& bytes, std::size_t at) {
    T value{};
    // Copied bytewise because a field may sit at an unaligned offset; the caller makes sure the
    // bytes exist.
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

// A WAV file's sound as mono at `frequency` (linear resampling); empty, with
// the reason logged, for anything but 16-bit or float PCM.
std::vector<float> ReadWav(const std::string& path, int frequency) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto fail = [&](const char* why) {
        Debug::LogError("Microphone: cannot use " + path + ": " + why);
        return std::vector<float>{};
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return fail("not a WAV file");
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::string_view data;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        auto size = ReadLittle<std::uint32_t>(bytes, at + 4);
        // A chunk claiming more bytes than remain ends the scan, so a cut-off data chunk leads to
        // "no sound".
        if (size > bytes.size() - at - 8) break;
        if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16) {
            format = ReadLittle<std::uint16_t>(bytes, at + 8);
            channels = ReadLittle<std::uint16_t>(bytes, at + 10);
            rate = static_cast<int>(ReadLittle<std::uint32_t>(bytes, at + 12));
            bits = ReadLittle<std::uint16_t>(bytes, at + 22);
        } else if (bytes.compare(at, 4, "data") == 0) {
            data = std::string_view(bytes).substr(at + 8, size);
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    bool pcm16 = format == 1 && bits == 16;
    bool float32 = format == 3 && bits == 32;
    if ((!pcm16 && !float32) || channels < 1 || rate < 1) return fail("not 16-bit or float PCM");
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * bits / 8;
    const std::size_t frames = data.size() / frameBytes;
    if (frames == 0) return fail("no sound");
    std::vector<float> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            std::size_t at = f * frameBytes + static_cast<std::size_t>(c) * bits / 8;
            if (pcm16) {
                std::int16_t v;
                std::memcpy(&v, data.data() + at, 2);
                sum += static_cast<float>(v) / 32768.0f;
            } else {
                float v;
                std::memcpy(&v, data.data() + at, 4);
                sum += v;
            }
        }
        // Averaging instead of summing keeps the mix within the range of the single channels.
        mono[f] = sum / static_cast<float>(channels);
    }
    if (rate == frequency) return mono;
    auto length = static_cast<std::size_t>(static_cast<double>(frames) * frequency / rate);
    std::vector<float> resampled(std::max<std::size_t>(length, 1));
    for (std::size_t i = 0; i < resampled.size(); ++i) {
        // From 44100 to 48000 Hz, output 1 falls at 0.91875, so it takes 0.08125 of frame 0 and
        // 0.91875 of frame 1. Both neighbours are clamped to the last frame.
        double at = static_cast<double>(i) * rate / frequency;
        auto left = std::min(static_cast<std::size_t>(at), frames - 1);
        auto right = std::min(left + 1, frames - 1);
        auto t = static_cast<float>(at - static_cast<double>(left));
        resampled[i] = mono[left] * (1 - t) + mono[right] * t;
    }
    return resampled;
}

Capture* Find(const std::string& device) {
    for (auto& capture : TheCaptures().captures) {
        // An empty name matches the capture that was first in the list when it started, even if
        // the device list has changed since.
        if (device.empty() ? capture->isDefault : capture->device == device) return capture.get();
    }
    return nullptr;
}

// The hooks stay installed once added and look the list up on each call, so one registration
// serves all later captures.
void HookOnce() {
    Captures& state = TheCaptures();
    if (state.hooked) return;
    state.hooked = true;
    FrameLoop::Instance().AddStageHook(FrameStage::Input, [] {
        for (auto& capture : TheCaptures().captures) {
            if (capture->sdl == 0) capture->DeliverStandIn();
        }
    });
    // Time starts again after a reset; captures of the old world end.
    FrameLoop::Instance().OnReset().AddListener([] { TheCaptures().captures.clear(); });
}

}  // namespace

std::vector<std::string> Microphone::Devices() {
    const std::string setting = Setting();
    if (setting == "none") return {};
    if (setting == "tone") return {kToneDevice};
    if (!setting.empty()) return {setting};
    auto devices = CaptureDevices();
    if (devices.empty()) devices.emplace_back(kToneDevice);
    return devices;
}

AudioClip Microphone::Start(const std::string& device, bool loop, int lengthSec, int frequency) {
    auto devices = Devices();
    // With no devices the name stays empty and the search below fails, so devices.front() is only
    // reached on a filled list.
    const std::string name = device.empty() && !devices.empty() ? devices.front() : device;
    if (std::find(devices.begin(), devices.end(), name) == devices.end()) {
        Debug::LogError("Microphone: no device \"" + name + "\"");
        return {};
    }
    // The old capture must release the device before it is opened again; if a later step fails,
    // the device is left not recording.
    End(name);
    AudioClip clip = AudioClip::Create("Microphone", lengthSec * frequency, 1, frequency);
    if (!clip) {
        Debug::LogError("Microphone: cannot record " + std::to_string(lengthSec) + " s at " +
                        std::to_string(frequency) + " Hz");
        return {};
    }
    auto capture = std::make_unique<Capture>();
    capture->device = name;
    capture->isDefault = name == devices.front();
    capture->clip = clip;
    capture->loop = loop;
    capture->frequency = frequency;
    capture->start = Time::UnscaledTicks();
    const std::string setting = Setting();
    // An empty setting means the name came from SDL's list; otherwise a name other than the tone
    // is the setting itself, a WAV path.
    if (name != kToneDevice && setting.empty()) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return {};
        SDL_AudioSpec want{};
        want.freq = frequency;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &Capture::SdlCallback;
        want.userdata = capture.get();
        // Passing no place for an obtained format makes SDL convert to the one requested, which
        // the callback relies on.
        capture->sdl = SDL_OpenAudioDevice(name.c_str(), 1, &want, nullptr, 0);
        if (capture->sdl == 0) {
            Debug::LogError("Microphone: cannot open \"" + name + "\": " + SDL_GetError());
            // The destructor skips a capture whose id is 0, so the subsystem start is undone here.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return {};
        }
        SDL_PauseAudioDevice(capture->sdl, 0);
    } else if (name != kToneDevice) {
        capture->file = ReadWav(name, frequency);
        if (capture->file.empty()) return {};
    }
    HookOnce();
    TheCaptures().captures.push_back(std::move(capture));
    return clip;
}

void Microphone::End(const std::string& device) {
    auto& captures = TheCaptures().captures;
    Capture* capture = Find(device);
    // When nothing was found the pointer is null and matches no entry. Erasing closes the device,
    // while clip handles held by callers keep the recorded buffer.
    std::erase_if(captures, [&](const auto& c) { return c.get() == capture; });
}

bool Microphone::IsRecording(const std::string& device) {
    Capture* capture = Find(device);
    return capture && capture->recording.load();
}

int Microphone::GetPosition(const std::string& device) {
    Capture* capture = Find(device);
    if (!capture) return 0;
    const std::int64_t written = capture->written.load();
    const std::int64_t frames = capture->clip.Frames();
    // After 50000 frames in a 48000-frame clip, a looping capture reports 2000; a full unlooped
    // one reports 48000, one past its last frame.
    return static_cast<int>(capture->loop ? written % frames : std::min(written, frames));
}

}  // namespace engine

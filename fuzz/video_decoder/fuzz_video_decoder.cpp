// The album's video player decodes other people's videos on its worker
// thread: open, a few frames, a seek, a few frames again.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/engine/audio/audio_output.h"
#include "platform/engine/audio/audio_stream.h"
#include "platform/engine/video/video_decoder.h"

namespace {

using engine::detail::VideoDecoder;

// The process id in the name keeps fuzzers running side by side from overwriting each other's
// input.
const std::filesystem::path kScratch =
    std::filesystem::temp_directory_path() / ("fuzz_video_decoder_" + std::to_string(getpid()));

// Takes up to `count` frames as the player does; each is the size it said.
void TakeFrames(VideoDecoder& decoder, int count) {
    const engine::detail::VideoInfo info = decoder.Info();
    // Four bytes a pixel, widened before multiplying so that large sizes do not overflow int: 320
    // by 240 gives 307200.
    const auto bytes = static_cast<std::size_t>(info.width) * info.height * 4;
    for (int i = 0; i < count; ++i) {
        // Decoding runs on another thread, so wait for it before asking; finding no frame after
        // that ends the taking early, which is allowed.
        decoder.WaitUntilSettled();
        engine::detail::VideoFrame frame;
        if (!decoder.PopFront(frame)) return;
        if (frame.rgba.size() != bytes) std::abort();
        decoder.Recycle(std::move(frame.rgba));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    av_log_set_level(AV_LOG_QUIET);
    const std::string input = kScratch.string();
    // The unnamed stream closes at the end of this statement, so the input is written out before
    // the decoder opens it.
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    {
        // The enclosing block destroys the decoder before the file is removed below.
        auto sound = std::make_shared<engine::AudioStream>(engine::AudioOutput::Channels(),
                                                           engine::AudioOutput::OutputSampleRate(),
                                                           engine::AudioOutput::OutputSampleRate());
        VideoDecoder decoder(input, sound);
        decoder.WaitUntilSettled();
        if (decoder.GetState() == VideoDecoder::State::Ready) {
            TakeFrames(decoder, 5);
            decoder.Seek(decoder.Info().duration / 2);
            TakeFrames(decoder, 5);
            decoder.Seek(0);
            TakeFrames(decoder, 2);
        } else if (decoder.Error().empty()) {
            // A video that did not become ready must say why.
            std::abort();
        }
    }
    std::filesystem::remove(input);
    return 0;
}

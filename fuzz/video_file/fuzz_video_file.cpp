// Videos come from the gallery and from other people's albums: the gallery
// probes one, shows its first picture and trims it for a page.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/device/video_frame.h"
#include "platform/device/video_trim.h"
#include "platform/engine/video_probe.h"

namespace {

// One path per process; CheckTrim adds .mp4 to it, so the output never overwrites the input.
const std::filesystem::path kScratch =
    std::filesystem::temp_directory_path() / ("fuzz_video_file_" + std::to_string(getpid()));

void CheckFirstFrame(const std::string& input) {
    engine::PixelImage frame;
    // A non-empty result is the error text, and a refused video has no frame to check.
    if (!device::DecodeFirstVideoFrame(input, frame).empty()) return;
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height * 4) {
        std::abort();
    }
}

void CheckTrim(const std::string& input) {
    const auto output = kScratch.string() + ".mp4";
    // Starting at -1 makes 0 the first percentage accepted, then 1, 2 and so on.
    int last = -1;
    const std::string error =
        device::TrimVideoFile(input, output, device::kPageVideoSeconds, [&](int percent) {
            if (percent != last + 1) std::abort();  // each value once, in order
            last = percent;
        });
    // Success must have reported all 101 values, 0 to 100; a failure may stop at any value but
    // must leave no output file.
    if (error.empty() ? last != 100 : std::filesystem::exists(output)) std::abort();
    std::filesystem::remove(output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    av_log_set_level(AV_LOG_QUIET);
    const std::string input = kScratch.string();
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto properties = engine::ProbeVideo(input, error)) {
        // Leaves 0, 90, 180 and 270; -90 passes the remainder test, so the sign needs its own.
        if (properties->rotation % 90 != 0 || properties->rotation < 0 ||
            properties->rotation >= 360) {
            std::abort();
        }
    } else if (error.empty()) {
        std::abort();
    }
    // Both checks run even when the probe refused the file, since they need only its path.
    CheckFirstFrame(input);
    CheckTrim(input);
    std::filesystem::remove(input);
    return 0;
}

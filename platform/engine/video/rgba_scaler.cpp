/*
 * Converts a decoded frame to RGBA rows without padding, at the requested size, in one bilinear
 * swscale pass.
 */
#include "platform/engine/video/rgba_scaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace engine {
namespace {

constexpr std::size_t kScalerSlack = 64;

}  // namespace

bool ScaleToRgba(SwsContext*& scaler, const AVFrame& frame, int width, int height,
                 std::vector<std::uint8_t>& rgba) {
    scaler = sws_getCachedContext(scaler, frame.width, frame.height,
                                  static_cast<AVPixelFormat>(frame.format), width, height,
                                  AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    // A 2 x 2 picture takes 16 bytes, so 80 with the slack.
    rgba.resize(bytes + kScalerSlack);
    std::uint8_t* target = rgba.data();
    const int stride = width * 4;
    sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, &target, &stride);
    // Shrinking keeps the capacity, so the same buffer can take another picture of this size
    // without a new allocation.
    rgba.resize(bytes);
    return true;
}

}  // namespace engine

#pragma once
// The recording's objects: "Recording" (the controller) with its inactive
// watermark camera "Recording/Watermark", and "Microphone". The watermark is
// the app's name in the lower right of the video, on its own layer, which
// screen cameras leave out of their culling mask: only the recording draws it.
#include "platform/engine/scene.h"

namespace quillora::scenes {

inline constexpr int kWatermarkLayer = 31;

void BuildRecording(engine::Scene& scene);

}  // namespace quillora::scenes

#pragma once
// What the two frame sources of a recording share: at the end of every
// captured frame the cameras are rendered, in order, into a temporary target
// of the source's render size, drawing only the cut of the video's size,
// which is read back straight into the frame committed with the recording
// clock's timestamp.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/render/camera.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/texture_2d.h"
#include "platform/engine/weak_ref.h"
#include "platform/recorder/media_recorder.h"
#include "platform/recorder/recording_clock.h"
#include "quillora/recording/camera_input_attachment.h"

namespace quillora {

class CameraFrameSource {
  public:
    CameraFrameSource(const CameraFrameSource&) = delete;
    CameraFrameSource& operator=(const CameraFrameSource&) = delete;
    virtual ~CameraFrameSource();

    // Ends the per-frame work and releases the buffers; the source must not be used afterwards.
    void Dispose();

    const engine::RenderTextureDescriptor& FrameDescriptor() const { return frameDescriptor; }

    int frameSkip = 0;
    float secondRecorded = 0.0f;

  protected:
    // Where the frame comes from in the render, and where it lands in the
    // video frame: a render smaller than the video is centred on black.
    struct Cut {
        engine::RectInt source;
        int destX = 0;
        int destY = 0;
    };

    CameraFrameSource(std::shared_ptr<recorder::MediaRecorder> mediaRecorder,
                      std::shared_ptr<recorder::RecordingClock> clock,
                      const std::vector<engine::Camera*>& cameras);
    // Makes the buffers for a render of this size and starts the per-frame work.
    void Begin(int renderWidth, int renderHeight, Cut cut);

    std::shared_ptr<recorder::MediaRecorder> mediaRecorder;
    std::shared_ptr<recorder::RecordingClock> clock;
    std::vector<engine::WeakRef<engine::Camera>> cameras;
    engine::WeakRef<CameraInputAttachment> attachment;
    engine::RenderTexture frameBuffer;
    std::vector<std::uint8_t> pixelBuffer;
    int frameCount = 0;
    engine::RenderTextureDescriptor frameDescriptor;

  private:
    void OnFrameEnd();

    Cut _cut;
    bool _started = false;
    float _startTime = 0.0f;
};

}  // namespace quillora

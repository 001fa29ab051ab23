#include "scenes/recording_objects.h"

#include "platform/engine/object.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/text_mesh.h"
#include "quillora/recording/audio_mic_input.h"
#include "quillora/recording/recording_controller.h"

namespace quillora::scenes {

void BuildRecording(engine::Scene& scene) {
    engine::Object* recording = scene.CreateObject("Recording");
    auto* controller = recording->AddComponent<RecordingController>();

    engine::Object* watermark = recording->CreateChild("Watermark");
    watermark->SetLayer(kWatermarkLayer);
    auto* camera = watermark->AddComponent<engine::Camera>();
    // Drawn only when the frame source renders it, over the AR view.
    camera->SetEnabled(false);
    camera->SetClearFlags(engine::CameraClearFlags::DepthOnly);
    camera->SetCullingMask(1u << kWatermarkLayer);
    engine::Object* text = watermark->CreateChild("Name");
    text->SetLayer(kWatermarkLayer);
    // Two units in front of the camera: the video's 5:4 cut spans about
    // +-1.44 by +-1.15 there at the default 60 degrees.
    text->GetTransform()->SetLocalPosition({1.35f, -1.05f, -2.0f});
    auto* name = text->AddComponent<engine::TextMesh>();
    name->SetText("Quillora");
    name->SetSize(0.16f);
    name->SetAnchor(engine::TextAnchor::LowerRight);
    name->SetColor({1.0f, 1.0f, 1.0f, 0.8f});
    watermark->SetActive(false);
    controller->_watermarkCamera = camera;

    scene.CreateObject("Microphone")->AddComponent<AudioMicInput>();
}

}  // namespace quillora::scenes

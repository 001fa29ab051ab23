/*
 * Capture does the per-frame work: it builds the room if none is alive, picks this frame's grain,
 * fits the render target to the screen, and calls Draw only when the target is new or the view
 * differs from the last one drawn. Build and DestroyRoom handle the room's objects, which are held
 * by weak references, so a room that has gone is made again at the next Capture. Textures and
 * grain outlive the room and are reused.
 */
#include "platform/ar/simulated_camera.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/ar/room_textures.h"
#include "platform/ar/simulated_room.h"
#include "platform/engine/object.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/scene.h"
#include "platform/engine/transform.h"

namespace ar {
namespace {

constexpr float kNear = 0.05f;
constexpr glm::vec2 kGrainShown{0.625f, 0.625f};  // of the noise texture, per frame

// Keeps the last three decimal digits: 12345 gives 0.345. The result stays below 1.
float Fraction(std::uint32_t value) {
    return static_cast<float>(value % 1000u) / 1000.0f;
}

}  // namespace

void SimulatedCamera::DestroyRoom() {
    engine::Destroy(_room.Lock());
}

void SimulatedCamera::Build(engine::Scene& scene) {
    const SimulatedRoom& room = SimulatedRoom::Default();
    if (_textures.empty()) {
        for (const auto& box : room.Boxes()) _textures.push_back(MakeRoomTexture(box));
        _grain.texture = MakeSensorNoiseTexture(1024, 576);
        // Grain has no edges to smooth, and nearest is cheaper.
        _grain.texture.SetFilter(engine::FilterMode::Point);
    }
    engine::Object* root = scene.CreateObject("Simulated Room");
    root->SetActive(false);
    for (std::size_t i = 0; i < room.Boxes().size(); ++i) {
        const RoomBox& box = room.Boxes()[i];
        engine::Object* object = root->CreateChild(box.name);
        object->SetLayer(kRoomLayer);
        object->GetTransform()->SetLocalPosition(box.centre);
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(engine::Mesh::Box(box.size));
        engine::Material material;
        material.SetMainTexture(_textures[i]);
        material.SetLit(true);
        renderer->SetMaterial(material);
    }

    engine::Object* cameraObject = root->CreateChild("Device Camera");
    auto* deviceCamera = cameraObject->AddComponent<engine::Camera>();
    deviceCamera->SetNearClipPlane(kNear);
    deviceCamera->SetCullingMask(1u << kRoomLayer);
    deviceCamera->SetFarClipPlane(20.0f);
    deviceCamera->SetBackgroundColor({0.1f, 0.1f, 0.1f, 1.0f});

    _room = root;
    _camera = deviceCamera;
    // Dropping the image makes the next size check create a target, even at an unchanged size.
    _image = {};  // a new room is drawn anew
    _drawnView.reset();
}

void SimulatedCamera::Capture(engine::Scene& scene, const Pose& devicePose,
                              const CameraProjection& projection, std::int64_t frame) {
    if (!_room.IsAlive()) Build(scene);
    // The grain's part of the noise texture moves every frame; over the
    // picture it keeps about two picture pixels a grain.
    auto seed = static_cast<std::uint32_t>(frame) * 2654435761u;
    // The offset stays under 0.375, so offset plus the 0.625 shown never passes the texture's
    // edge. Frame 1 gives fractions 0.889 and 0.531, hence an offset of about (0.333, 0.199).
    const glm::vec2 offset =
        (glm::vec2(1.0f) - kGrainShown) * glm::vec2(Fraction(seed >> 8), Fraction(seed >> 20));
    const glm::vec2 scale = kGrainShown * (projection.UvMax() - projection.UvMin());
    _grain.transform = {scale, offset};

    // What the screen shows of the camera image, never more pixels than either has.
    const glm::vec2 shown =
        glm::vec2(projection.Screen()) / std::max(projection.ScreenPixelsPerImagePixel(), 1.0f);
    // A 1920 x 1080 screen at 1.5 screen pixels per image pixel gives 1280 x 720; at 0.5 the
    // divisor stays 1 and the screen's size is kept.
    const glm::ivec2 size = glm::max(glm::ivec2(glm::round(shown)), glm::ivec2(1));
    if (!_image || _image.Width() != size.x || _image.Height() != size.y) {
        _image = engine::RenderTexture::Create({size.x, size.y});
        // Without a target nothing is drawn, and the next Capture tries again.
        if (!_image) return;
        _drawnView.reset();
    }
    // The room and its light stand still: a still device's last picture is this one.
    const DrawnView view{devicePose.position, devicePose.rotation,
                         projection.VerticalFieldOfView()};
    // The comparison is exact, so the slightest movement redraws. The grain is already set by now
    // and changes even when the picture is kept.
    if (_drawnView == view) return;
    Draw(devicePose, projection);
    _drawnView = view;
}

// Relies on Capture having made the room and the image first. The camera is a child of the room's
// root, so the device pose goes in as a local one.
void SimulatedCamera::Draw(const Pose& devicePose, const CameraProjection& projection) {
    engine::Camera* deviceCamera = _camera.Lock();
    deviceCamera->SetTargetTexture(_image);
    deviceCamera->SetFieldOfView(projection.VerticalFieldOfView());
    deviceCamera->GetTransform()->SetLocalPosition(devicePose.position);
    deviceCamera->GetTransform()->SetLocalRotation(devicePose.rotation);
    engine::Object* room = _room.Lock();
    room->SetActive(true);
    deviceCamera->Render();
    room->SetActive(false);
}

}  // namespace ar

/*
 * Draws the simulated room into a texture of the device camera's resolution. Capture builds the
 * scene objects on first use, and again once the root object is gone, then poses the camera,
 * shifts the grain and renders with the root switched on for that one call. The weak references
 * point at objects that live in the scene, while the textures are kept here and so survive a
 * rebuild. Camera and grain are children of the root, which is why Capture tests only the root
 * before using them.
 */
#include "platform/ar/simulated_camera.h"

#include <cmath>
#include <glm/trigonometric.hpp>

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
// Must stay greater than kNear, or the near plane would clip the grain away.
constexpr float kGrainDistance = 0.1f;
// The remaining 0.375 in each direction is the space the offset can move in: of 1024 by 576 texels
// a frame shows 640 by 360.
constexpr glm::vec2 kGrainShown{0.625f, 0.625f};  // of the noise texture, per frame

// Gives 0 to 0.999 in steps of a thousandth, so 1234 becomes 0.234. It never reaches 1, which
// keeps the shown part of the noise inside the texture.
float Fraction(std::uint32_t value) {
    return static_cast<float>(value % 1000u) / 1000.0f;
}

}  // namespace

// The textures and the last image stay, so a later Capture has only the scene objects to build
// again.
void SimulatedCamera::DestroyRoom() {
    engine::Destroy(_room.Lock());
}

void SimulatedCamera::Build(engine::Scene& scene, const CameraIntrinsics& camera) {
    const SimulatedRoom& room = SimulatedRoom::Default();
    // Filled in the order of Boxes(), because the loop below pairs texture i with box i.
    if (_textures.empty()) {
        for (const auto& box : room.Boxes()) _textures.push_back(MakeRoomTexture(box));
        _noise = MakeSensorNoiseTexture(1024, 576);
        _noise.SetFilter(
            engine::FilterMode::Point);  // grain has no edges to smooth, and nearest is cheaper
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
    // The room's longest diagonal is about 7 metres, so nothing in it reaches this plane.
    deviceCamera->SetFarClipPlane(20.0f);
    deviceCamera->SetBackgroundColor({0.1f, 0.1f, 0.1f, 1.0f});

    engine::Object* grain = cameraObject->CreateChild("Sensor Grain");
    grain->SetLayer(kRoomLayer);
    grain->GetTransform()->SetLocalPosition({0.0f, 0.0f, -kGrainDistance});
    // Similar triangles: the view is resolution.y / focalLength high per metre of distance. For
    // example, 480 pixels at a focal length of 600 give 0.8, so 0.08 m at a distance of 0.1 m.
    float height = static_cast<float>(camera.resolution.y) / camera.focalLength * kGrainDistance;
    float width =
        height * static_cast<float>(camera.resolution.x) / static_cast<float>(camera.resolution.y);
    auto* grainRenderer = grain->AddComponent<engine::MeshRenderer>();
    // The extra 2 percent lets the quad overlap the view, so that rounding leaves no strip without
    // grain at the edges.
    grainRenderer->SetMesh(engine::Mesh::Quad(width * 1.02f, height * 1.02f));
    engine::Material grainMaterial;
    grainMaterial.SetMainTexture(_noise);
    grainMaterial.SetBlend(engine::BlendMode::AlphaBlended);
    grainMaterial.SetMainTextureScale(kGrainShown);
    grainRenderer->SetMaterial(grainMaterial);

    _room = root;
    _camera = deviceCamera;
    _grain = grain;
}

void SimulatedCamera::Capture(engine::Scene& scene, const Pose& devicePose,
                              const CameraIntrinsics& camera, std::int64_t frame) {
    if (!_room.IsAlive()) Build(scene, camera);
    if (!_image || _image.Width() != camera.resolution.x ||
        _image.Height() != camera.resolution.y) {
        // When creation fails the image stays empty and nothing is drawn; the next Capture tries
        // again.
        _image = engine::RenderTexture::Create({camera.resolution.x, camera.resolution.y});
        if (!_image) return;
    }
    engine::Camera* deviceCamera = _camera.Lock();
    deviceCamera->SetTargetTexture(_image);
    // The vertical angle comes from half the picture height over the focal length, both in pixels:
    // 480 high at a focal length of 240 gives atan(1) twice, or 90 degrees.
    deviceCamera->SetFieldOfView(glm::degrees(
        2.0f * std::atan(0.5f * static_cast<float>(camera.resolution.y) / camera.focalLength)));
    deviceCamera->GetTransform()->SetLocalPosition(devicePose.position);
    deviceCamera->GetTransform()->SetLocalRotation(devicePose.rotation);

    auto* grain = _grain.Lock()->GetComponent<engine::MeshRenderer>();
    engine::Material grainMaterial = grain->GetMaterial();
    // The unsigned product wraps, which scatters neighbouring frame numbers, and two different bit
    // ranges drive the two axes. Frame 1 gives fractions 0.889 and 0.531, so offsets of about
    // 0.333 and 0.199. The same frame number gives the same grain again.
    auto seed = static_cast<std::uint32_t>(frame) * 2654435761u;
    grainMaterial.SetMainTextureOffset((glm::vec2(1.0f) - kGrainShown) *
                                       glm::vec2(Fraction(seed >> 8), Fraction(seed >> 20)));

    engine::Object* room = _room.Lock();
    room->SetActive(true);
    deviceCamera->Render();
    room->SetActive(false);
}

}  // namespace ar

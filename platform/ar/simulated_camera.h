#pragma once
// The device camera's picture: the simulated room drawn by the renderer from
// the device pose into a target of the part of the camera image the screen
// shows (at most the camera's resolution and the screen's), drawn again only
// when the device moved or the projection changed. The sensor grain,
// which changes every frame, is a term of whoever draws the picture
// (SensorGrain()), not a second blended layer. The room's objects exist in the
// scene but stay inactive except while this camera draws them, so no other
// camera ever sees them. Main thread; needs a started renderer.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ar/camera_projection.h"
#include "platform/ar/pose.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/texture_2d.h"
#include "platform/engine/weak_ref.h"

namespace engine {
class Camera;
class Object;
class Scene;
}  // namespace engine

namespace ar {

class SimulatedCamera {
  public:
    // The device camera draws this layer only: what the app puts into the
    // scene (planes, the book) is drawn over the picture, never into it.
    static constexpr int kRoomLayer = 30;

    SimulatedCamera() = default;
    SimulatedCamera(const SimulatedCamera&) = delete;
    SimulatedCamera& operator=(const SimulatedCamera&) = delete;

    struct Grain {
        engine::Texture2D texture;
        glm::vec4 transform{1.0f, 1.0f, 0.0f, 0.0f};  // over the picture: scale xy, offset zw
    };

    // Brings Image() to the room seen from `devicePose` (room space) as the
    // screen shows it; the grain differs from frame to frame, chosen by `frame`.
    void Capture(engine::Scene& scene, const Pose& devicePose, const CameraProjection& projection,
                 std::int64_t frame);
    const engine::RenderTexture& Image() const { return _image; }
    const Grain& SensorGrain() const { return _grain; }
    // Removes the room's objects from the scene (at the end of the frame).
    void DestroyRoom();

  private:
    void Build(engine::Scene& scene);
    void Draw(const Pose& devicePose, const CameraProjection& projection);

    struct DrawnView {
        glm::vec3 position;
        glm::quat rotation;
        float fieldOfView;
        bool operator==(const DrawnView&) const = default;
    };

    std::vector<engine::Texture2D> _textures;  // one per box of the room, made once
    engine::RenderTexture _image;
    engine::WeakRef<engine::Object> _room;
    engine::WeakRef<engine::Camera> _camera;
    Grain _grain;
    std::optional<DrawnView> _drawnView;  // what Image() shows
};

}  // namespace ar

#pragma once
// The device camera's picture: the simulated room drawn by the renderer from
// the device pose into a target of the camera's own resolution, with a
// little sensor grain. The room's objects exist in the scene but stay
// inactive except while this camera draws them, so no other camera ever
// sees them. Main thread; needs a started renderer.
#include <cstdint>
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

    // Draws the room seen from `devicePose` (room space) into Image(). The
    // grain differs from frame to frame, chosen by `frame`.
    void Capture(engine::Scene& scene, const Pose& devicePose, const CameraIntrinsics& camera,
                 std::int64_t frame);
    const engine::RenderTexture& Image() const { return _image; }
    // Removes the room's objects from the scene (at the end of the frame).
    void DestroyRoom();

  private:
    void Build(engine::Scene& scene, const CameraIntrinsics& camera);

    std::vector<engine::Texture2D> _textures;  // one per box of the room, made once
    engine::Texture2D _noise;
    engine::RenderTexture _image;
    engine::WeakRef<engine::Object> _room;
    engine::WeakRef<engine::Camera> _camera;
    engine::WeakRef<engine::Object> _grain;
};

}  // namespace ar

#pragma once
// The AR side of the scene: "AR Session" (the session and the device's
// tracking input), "AR Session Origin" (plane detection and raycasts) with its
// camera "AR Session Origin/AR Camera" (the scene's 3D camera, both pose
// drivers, the camera feed and its background), and "AR" with the
// controller and the plane placement wired to them. Everything AR starts
// off, as the AR screen switches it on.
namespace engine {
class Scene;
}

namespace quillora::scenes {

void BuildAR(engine::Scene& scene);

}  // namespace quillora::scenes

#pragma once
// The viewer's AR view as the frame and recording benches draw it: the
// session, the camera feed as the background, the table's plane grid and the
// default book placed on the table, the device still or walking around it.
// Resets the frame loop (the virtual clock at `framesPerSecond`) and runs it
// until the book has faded in.
namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace bench {

void BuildARView(bool walking, int framesPerSecond);

// The AR session and its camera (pose, feed, feed as background) in `scene`;
// returns the camera's object.
engine::Object* AddARCamera(engine::Scene& scene);

}  // namespace bench

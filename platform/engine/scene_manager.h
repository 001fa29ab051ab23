#pragma once
// Scenes are code: a builder, registered by name, fills the empty scene.
// Loading destroys every object of the scene (OnDisable, OnDestroy) and runs
// the builder; asked during a frame, this happens at the frame's end, after
// the destruction stage (the last request of a frame wins). Outside a frame
// it happens at once, so call it there only from top-level code (app start,
// tests), never from a component. Static values are untouched by a load.
#include <functional>
#include <string>

namespace engine {

class Scene;

class SceneManager {
  public:
    using Builder = std::function<void(Scene& scene)>;

    static void RegisterScene(std::string name, Builder builder);
    // An unknown name is logged and changes nothing.
    static void LoadScene(const std::string& name);
    static Scene& ActiveScene();
    // True between a load asked for inside a frame and the frame's end, when
    // the active scene is about to be replaced.
    static bool IsLoadPending();

  private:
    friend class FrameLoop;
    struct State;
    static State& TheState();
    static void Load(const std::string& name);
    static void RunPendingLoad();
    static void Reset();
};

}  // namespace engine

/*
 * Keeps the registered builders and the one scene, and replaces the scene's content on request.
 * LoadScene either calls Load at once or stores the name in a single slot, which RunPendingLoad
 * empties later. Load unloads the old objects and then runs the builder on the same Scene.
 */
#include "platform/engine/scene_manager.h"

#include <map>
#include <memory>
#include <optional>

#include "platform/engine/debug.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/routine_scheduler.h"
#include "platform/engine/scene.h"

namespace engine {

struct SceneManager::State {
    std::map<std::string, Builder, std::less<>> builders;
    std::unique_ptr<Scene> scene;
    std::optional<std::string> pending;
    bool loading = false;
};

SceneManager::State& SceneManager::TheState() {
    // The scheduler is made first so that it outlives the scene at exit:
    // freeing the scene's behaviours stops their routines.
    static State state = [] {
        detail::RoutineScheduler::Instance();
        State s;
        // Scene's constructor is private, so make_unique could not call it.
        s.scene.reset(new Scene());
        return s;
    }();
    return state;
}

Scene& SceneManager::ActiveScene() {
    return *TheState().scene;
}

void SceneManager::RegisterScene(std::string name, Builder builder) {
    // Registering a name again replaces its builder.
    TheState().builders[std::move(name)] = std::move(builder);
}

void SceneManager::LoadScene(const std::string& name) {
    auto& state = TheState();
    if (!state.builders.contains(name)) {
        Debug::LogError("Scene '" + name +
                        "' couldn't be loaded because it has not been registered");
        return;
    }
    // Loading now would free objects whose code may still be on the call stack, or nest one load
    // within another.
    if (FrameLoop::Instance().InFrame() || state.loading || state.scene->_destroying) {
        state.pending = name;
        return;
    }
    Load(name);
}

bool SceneManager::IsLoadPending() {
    return TheState().pending.has_value();
}

void SceneManager::Load(const std::string& name) {
    auto& state = TheState();
    state.loading = true;
    state.scene->Unload();
    // Set between the two steps: OnDestroy callbacks still see the old name, the builder sees the
    // new one.
    state.scene->_name = name;
    Builder builder = state.builders.at(name);  // a builder may register scenes
    builder(*state.scene);
    state.loading = false;
}

void SceneManager::RunPendingLoad() {
    auto& state = TheState();
    if (!state.pending) return;
    std::string name = std::move(*state.pending);
    // Cleared before the load, so a request made by the builder is kept for the next call.
    state.pending.reset();
    Load(name);
}

void SceneManager::Reset() {
    auto& state = TheState();
    state.scene->Clear();
    state.scene->_name.clear();
    // From here on LoadScene logs an error for any name until it is registered again.
    state.builders.clear();
    state.pending.reset();
}

}  // namespace engine

/*
 * Keeps the process-wide values the engine asks about, such as the platform, frame rate and
 * folders, in one shared State behind one mutex. Setters replace a value and getters return a copy
 * made under the lock, so no caller holds a reference into the state. Version and Identifier
 * differ: they read the current Settings and take no lock here. Setting a value only stores it;
 * nothing in this code acts on the change.
 */
#include "platform/engine/application.h"

#include <mutex>

#include "platform/engine/debug.h"
#include "platform/engine/settings.h"

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    RuntimePlatform platform = RuntimePlatform::Other;
    int targetFrameRate = -1;
    // Holds until SetPersistentDataPath replaces it. Only the path is put together here; no folder
    // is made.
    std::filesystem::path dataPath = std::filesystem::temp_directory_path() / "quillora-data";
    std::filesystem::path assetsPath = QUILLORA_ASSETS_DIR;
    std::vector<std::string> openedUrls;
    bool editor = false;
};

// Built on the first call, which the language makes thread-safe, so static initialisers elsewhere
// can use it whatever order they run in.
State& TheState() {
    static State state;
    return state;
}

}  // namespace

RuntimePlatform Application::Platform() {
    std::lock_guard lock(TheState().mutex);
    return TheState().platform;
}

void Application::SetPlatform(RuntimePlatform platform) {
    std::lock_guard lock(TheState().mutex);
    TheState().platform = platform;
}

std::string Application::Version() {
    return Settings::Current().version;
}
std::string Application::Identifier() {
    return Settings::Current().identifier;
}

int Application::TargetFrameRate() {
    std::lock_guard lock(TheState().mutex);
    return TheState().targetFrameRate;
}

void Application::SetTargetFrameRate(int framesPerSecond) {
    std::lock_guard lock(TheState().mutex);
    TheState().targetFrameRate = framesPerSecond;
}

std::filesystem::path Application::PersistentDataPath() {
    std::lock_guard lock(TheState().mutex);
    return TheState().dataPath;
}

std::filesystem::path Application::StreamingAssetsPath() {
    std::lock_guard lock(TheState().mutex);
    return TheState().assetsPath;
}

void Application::SetPersistentDataPath(std::filesystem::path path) {
    std::lock_guard lock(TheState().mutex);
    TheState().dataPath = std::move(path);
}

void Application::SetStreamingAssetsPath(std::filesystem::path path) {
    std::lock_guard lock(TheState().mutex);
    TheState().assetsPath = std::move(path);
}

void Application::OpenUrl(const std::string& url) {
    {
        // The inner block gives up the lock before logging. The mutex is not recursive, so a log
        // call that led back into this class would deadlock while it was held.
        std::lock_guard lock(TheState().mutex);
        TheState().openedUrls.push_back(url);
    }
    Debug::Log("Open URL: " + url);
}

std::vector<std::string> Application::OpenedUrls() {
    std::lock_guard lock(TheState().mutex);
    // Copied under the lock, so the caller can walk the list while other threads add to it.
    return TheState().openedUrls;
}

void Application::ClearOpenedUrls() {
    std::lock_guard lock(TheState().mutex);
    TheState().openedUrls.clear();
}

bool Application::IsEditor() {
    std::lock_guard lock(TheState().mutex);
    return TheState().editor;
}

void Application::SetEditor(bool editor) {
    std::lock_guard lock(TheState().mutex);
    TheState().editor = editor;
}

}  // namespace engine

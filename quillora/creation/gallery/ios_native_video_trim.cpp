/*
 * Starts a trim on the native side and routes its text messages back to the caller's two
 * callbacks. The callbacks are static, and a stored _endCallBack doubles as the sign that a trim
 * is running. TrimVideoNative stores them, the progress message may use its callback many times,
 * and the end message clears both before reporting, which opens the way for the next trim.
 */
#include "quillora/creation/gallery/ios_native_video_trim.h"

#include <charconv>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/device/desktop_ios.h"
#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"

namespace quillora {

engine::WeakRef<iOSNativeVideoTrim> iOSNativeVideoTrim::_instance;
std::function<void()> iOSNativeVideoTrim::_endCallBack;
std::function<void(int)> iOSNativeVideoTrim::_progressCallBack;

iOSNativeVideoTrim* iOSNativeVideoTrim::Instance() {
    // A component already marked destroyed does not count, so a fresh one is made. The result is
    // read back from _instance, which relies on Awake having run by the time AddComponent returns.
    if (auto* trim = _instance.Lock(); trim && !trim->IsDestroyed()) return trim;
    auto* object = engine::SceneManager::ActiveScene().CreateObject("iOSNativeVideoTrim");
    object->AddComponent<iOSNativeVideoTrim>();
    return _instance.Lock();
}

void iOSNativeVideoTrim::Awake() {
    GetObject()->SetName("iOSNativeVideoTrim");
    if (auto* existing = _instance.Lock();
        existing && existing != this && !existing->IsDestroyed()) {
        // A duplicate removes its own object and returns before registering handlers, so the
        // existing component stays the receiver.
        engine::Destroy(GetObject());
        return;
    }
    _instance = this;
    AddMessageHandler("OnTrimminVideoProgress",
                      [this](const std::string& text) { OnTrimminVideoProgress(text); });
    AddMessageHandler("OnTrimminVideoEnd",
                      [this](const std::string& text) { OnTrimminVideoEnd(text); });
    AddMessageHandler("OnTrimminVideoError",
                      [this](const std::string& text) { OnTrimminVideoError(text); });
}

bool iOSNativeVideoTrim::TrimVideoNative(const std::string& assetId,
                                         const std::string& saveVideoPath,
                                         std::function<void()> endCallBack,
                                         std::function<void(int)> progressCallBack) {
    // Called for its effect: the object that receives the messages must exist before the native
    // call.
    Instance();
    if (_endCallBack) {
        engine::Debug::LogError("iOSNativeVideoTrim TrimVideoNative not ready");
        return false;
    }
    _endCallBack = std::move(endCallBack);
    _progressCallBack = std::move(progressCallBack);
    try {
        namespace fs = std::filesystem;
        const fs::path file(saveVideoPath);
        // An old file at this path must not pass for the result of this trim. If a step here
        // throws, the rest of the block is skipped, but the trim is still requested.
        fs::remove(file);
        if (file.has_parent_path() && !fs::exists(file.parent_path())) {
            fs::create_directories(file.parent_path());
        }
    } catch (const std::exception&) {
        engine::Debug::LogError("TrimVideo cant create directory");
    }
    device::ios::_AGP_TrimVideo(assetId, saveVideoPath);
    return true;
}

void iOSNativeVideoTrim::OnTrimminVideoProgress(const std::string& text) {
    engine::Debug::Log("OnTrimminVideoProgress: " + text);
    std::istringstream words(text);
    std::vector<std::string> pieces;
    for (std::string word; words >> word;) pieces.push_back(word);
    // The message must be exactly two words, the second a whole integer. "done 45" reports 45,
    // while "done 45%" is dropped because parsing stops before the end of the word.
    if (pieces.size() != 2) return;
    int value = 0;
    const auto& number = pieces[1];
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return;
    if (_progressCallBack) _progressCallBack(value);
}

void iOSNativeVideoTrim::OnTrimminVideoEnd(const std::string& text) {
    engine::Debug::Log("OnTrimminVideoEnd: " + text);
    if (!_endCallBack) return;
    // Moved out and cleared before the call, so the callback may itself start the next trim
    // without being refused. A repeated end message then finds nothing to run.
    auto end = std::move(_endCallBack);
    _endCallBack = nullptr;
    _progressCallBack = nullptr;
    end();
}

void iOSNativeVideoTrim::OnTrimminVideoError(const std::string& text) {
    engine::Debug::LogError("OnTrimminVideoError: " + text);
    OnTrimminVideoEnd("empty because error");
}

}  // namespace quillora

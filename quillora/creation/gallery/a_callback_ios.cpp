/*
 * Holds image jobs in a queue and gives them to the native side one by one, then runs the
 * callbacks that wait for each answer. AddMakeThumbnail files the callback under the asset id and
 * queues the job; Update hands over the front job and lowers _isReady. A success or error message
 * comes back with the id and goes through Answer, which raises _isReady again. The map and the
 * queue have no lock, so these calls belong on one thread.
 */
#include "quillora/creation/gallery/a_callback_ios.h"

#include "platform/engine/debug.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "quillora/creation/gallery/gallery_plugin_ios.h"

namespace quillora {

engine::WeakRef<ACallbackiOS> ACallbackiOS::_instance;

ACallbackiOS* ACallbackiOS::Instance() {
    // A component that still exists but is marked destroyed counts as gone, and a new one takes
    // its place.
    if (auto* receiver = _instance.Lock(); receiver && !receiver->IsDestroyed()) return receiver;
    auto* object = engine::SceneManager::ActiveScene().CreateObject("AMediaCallbackiOS");
    return object->AddComponent<ACallbackiOS>();
}

void ACallbackiOS::Awake() {
    _instance = this;
    _isReady = true;
    AddMessageHandler("OnReceivedThumbnailCallback",
                      [this](const std::string& id) { OnReceivedThumbnailCallback(id); });
    AddMessageHandler("OnReceivedThumbnailCallbackError",
                      [this](const std::string& id) { OnReceivedThumbnailCallbackError(id); });
    AddMessageHandler("OnReceivedThumbnailCallbackBigError", [this](const std::string& text) {
        OnReceivedThumbnailCallbackBigError(text);
    });
}

void ACallbackiOS::AddMakeThumbnail(QueueItem job, std::function<void()> callback) {
    // Must come before the next line, which moves job and its id away.
    _thumnailCallback[job.id].push_back(std::move(callback));
    _queue.push_back(std::move(job));
}

void ACallbackiOS::Update() {
    if (!_isReady || _queue.empty()) return;
    _isReady = false;
    const QueueItem job = std::move(_queue.front());
    _queue.pop_front();
    GalleryPluginiOS::MakeThumbnail(job.path, job.id, job.width, job.height, job.fitInside);
}

void ACallbackiOS::OnReceivedThumbnailCallback(const std::string& id) {
    Answer(id);
}

void ACallbackiOS::Answer(const std::string& id) {
    // Raised before the lookup, so an answer with nobody waiting still frees the queue. Two
    // requests for one id show it: the first answer runs both callbacks and erases the entry, the
    // second finds none.
    _isReady = true;
    // Index by index: a callback may add a request for the same asset, which
    // then runs too, and may not keep a reference into the map.
    for (std::size_t i = 0;; ++i) {
        auto waiting = _thumnailCallback.find(id);
        if (waiting == _thumnailCallback.end() || i >= waiting->second.size()) break;
        auto callback = waiting->second[i];
        if (callback) callback();
    }
    _thumnailCallback.erase(id);
}

void ACallbackiOS::OnReceivedThumbnailCallbackError(const std::string& id) {
    engine::Debug::LogError("Error [OnReceivedThumbnailCallbackError]");
    // Answered all the same: each caller finds no file and says so, none waits for ever.
    Answer(id);
}

void ACallbackiOS::OnReceivedThumbnailCallbackBigError(const std::string& text) {
    engine::Debug::LogError("Error [OnReceivedThumbnailCallbackBigError]");
    engine::Debug::LogError("Native error: message: " + text);
}

}  // namespace quillora

#pragma once
// The iOS back-end's job queue and the receiver of the native side's answers,
// on the object "AMediaCallbackiOS" that the native code sends them to. One
// job is with the native side at a time. Callbacks wait per asset id: the
// first job that ends for an asset, made or failed, answers every request for
// it; a caller tells a failure by the file it asked for being missing.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class ACallbackiOS : public engine::Behaviour {
  public:
    struct QueueItem {
        std::string id;
        std::string path;
        int width = 256;
        int height = 256;
        bool fitInside = false;  // a page: the whole picture; else the box filled
    };

    // Made on first use, on an object named "AMediaCallbackiOS".
    static ACallbackiOS* Instance();

    void AddMakeThumbnail(QueueItem job, std::function<void()> callback);

    void OnReceivedThumbnailCallback(const std::string& id);
    void OnReceivedThumbnailCallbackError(const std::string& id);
    void OnReceivedThumbnailCallbackBigError(const std::string& text);

  protected:
    void Awake() override;
    void Update() override;

  private:
    // Frees the queue and runs every callback waiting for `id`.
    void Answer(const std::string& id);

    static engine::WeakRef<ACallbackiOS> _instance;
    std::map<std::string, std::vector<std::function<void()>>> _thumnailCallback;
    std::deque<QueueItem> _queue;
    bool _isReady = true;
};

}  // namespace quillora

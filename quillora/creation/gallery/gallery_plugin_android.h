#pragma once
// The Android back-end of the gallery bridge: the media store listing through
// the Java bridge, and the plug-in's jobs, one at a time. A job's native call
// runs on a thread-pool worker; its answer may come on any thread and only
// lands in the execution queue, from which the main thread runs one action
// per frame, so at most one job is with the plug-in and the next starts in
// the frame after the previous job's callback ran.
//
// Beyond thumbnails, page and cover images ("MakeImage", with the size) and
// page videos ("TrimVideo") go through the same queue, each answered once
// with the file at the requested path when the callback runs (or missing,
// when the plug-in could not make it).
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"
#include "quillora/creation/gallery/asset_info.h"

namespace quillora {

class GalleryPluginAndroid : public engine::Behaviour {
  public:
    using Action = std::function<void()>;
    using Progress = std::function<void(int)>;

    enum class JobKind { Thumbnail, Image, Trim };
    struct QueueItem {
        AssetRef info;
        Action callback;
        JobKind kind = JobKind::Thumbnail;
        std::filesystem::path path;  // Image and Trim; a thumbnail goes to ThumbnailPath
        int width = 0;
        int height = 0;
        bool fitInside = false;  // Image: a page keeps the whole picture
        Progress progress;       // Trim
    };

    // The component on the object "GalleryPluginAndroid", made on first use.
    static GalleryPluginAndroid* Instance();

    static std::vector<AlbumInfo> LoadAlbums();
    static void AddMakeThumbnail(AssetRef info, Action callback);
    static void AddMakeImage(AssetRef info, std::filesystem::path path, int width, int height,
                             bool fitInside, Action callback);
    static void AddTrimVideo(AssetRef info, std::filesystem::path path, Action end,
                             Progress progress);
    // An item of the last listing, by id (trimming is asked for by id).
    static AssetRef FindListed(const std::string& id);
    // Any thread.
    static void CallOnMainThread(Action action);
    // Drops queued jobs and answers (tests, between runs).
    static void ResetQueues();

  protected:
    void Awake() override;
    void Update() override;

  private:
    static void Add(QueueItem item);
    static AssetRef GetAssetInfo(const std::string& path, const std::string& id, bool video);
    static std::vector<AlbumInfo> GetAlbumInfos(const std::vector<AssetRef>& assets);
    static void StartJob(QueueItem item);

    static engine::WeakRef<GalleryPluginAndroid> _instance;
    static std::deque<QueueItem> _queue;
    static std::vector<AssetRef> _listed;
    static std::mutex _executionMutex;
    static std::deque<Action> _executionQueue;
    bool _isReady = false;
};

}  // namespace quillora

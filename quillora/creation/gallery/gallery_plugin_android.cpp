/*
 * Lists the Android media store as albums and runs the plug-in's image and trim jobs. LoadAlbums
 * reads the image and video tables, sorts the rows by date, turns each into an item and groups the
 * items by folder. Jobs take another path: Add queues them, Update starts one with StartJob, a
 * pool worker makes the Java call, and the answer returns through CallOnMainThread to a later
 * Update. The flag _isReady links the two ends, lowered when a job starts and raised after an
 * action has run. The job queue belongs to the main thread, while the execution queue is shared
 * and guarded by _executionMutex.
 */
#include "quillora/creation/gallery/gallery_plugin_android.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "platform/device/java_bridge.h"
#include "platform/engine/debug.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/thread_pool.h"
#include "quillora/creation/gallery/a_callback_android.h"
#include "quillora/creation/gallery/a_trim_callback_android.h"
#include "quillora/creation/gallery/gallery_plugin.h"

namespace quillora {
namespace {

namespace java = device::java;

constexpr const char* kPluginClass = "com.qorvant.AGalleryPlugin.AndroidGalleryPlugin";
constexpr const char* kMediaStoreImages = "android.provider.MediaStore$Images$Media";
constexpr const char* kMediaStoreVideo = "android.provider.MediaStore$Video$Media";

// Fetched once, on the main thread, as the handles of a phone build are.
const java::JavaRef& CurrentActivity() {
    static const java::JavaRef activity = [] {
        auto value = java::GetStatic("platform.engine.EngineActivity", "currentActivity");
        return std::get<java::JavaRef>(value);
    }();
    return activity;
}

// Splits the text and leaves out empty pieces, so "a>>b>" gives "a" and "b". When no separator is
// left, find returns npos, min cuts that to the text's length, and start then moves past the end
// and stops the loop.
std::vector<std::string> SplitDropEmpty(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char can hold in a non-ASCII name.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

engine::WeakRef<GalleryPluginAndroid> GalleryPluginAndroid::_instance;
std::deque<GalleryPluginAndroid::QueueItem> GalleryPluginAndroid::_queue;
std::vector<AssetRef> GalleryPluginAndroid::_listed;
std::mutex GalleryPluginAndroid::_executionMutex;
std::deque<GalleryPluginAndroid::Action> GalleryPluginAndroid::_executionQueue;

GalleryPluginAndroid* GalleryPluginAndroid::Instance() {
    if (auto* plugin = _instance.Lock(); plugin && !plugin->IsDestroyed()) return plugin;
    auto* object = engine::SceneManager::ActiveScene().CreateObject("GalleryPluginAndroid");
    return object->AddComponent<GalleryPluginAndroid>();
}

void GalleryPluginAndroid::Awake() {
    _instance = this;
    _isReady = true;
}

namespace {

struct StoreRow {
    std::string path;
    std::string id;
    std::int64_t added = 0;
    bool video = false;
};

// Text that does not start with a number, or a number too large, leaves 0, so such a row sorts as
// one of the oldest. Digits before other text still count: "1700x" gives 1700.
std::int64_t ParseSeconds(const std::string& text) {
    std::int64_t seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return seconds;
}

// Every row of one media store table, external and internal.
void ReadTable(const char* table, bool video, std::vector<StoreRow>& rows) {
    const std::vector<std::string> projection = {"_data", "_ID", "date_added"};
    for (const char* uriField : {"EXTERNAL_CONTENT_URI", "INTERNAL_CONTENT_URI"}) {
        const auto uri = std::get<java::JavaRef>(java::GetStatic(table, uriField));
        const auto cursor = std::get<java::JavaRef>(
            CurrentActivity()->Call("managedQuery", {uri, projection, {}, {}, {}}));
        // An empty table is skipped, not returned from, so the internal one is still read after an
        // empty external one. The do-while below relies on the cursor already standing on a row.
        if (!std::get<bool>(cursor->Call("moveToFirst", {}))) continue;
        const auto text = [&](const char* column) {
            const int index = std::get<int>(cursor->Call("getColumnIndex", {column}));
            return std::get<std::string>(cursor->Call("getString", {index}));
        };
        do {
            rows.push_back({text("_data"), text("_ID"), ParseSeconds(text("date_added")), video});
        } while (std::get<bool>(cursor->Call("moveToNext", {})));
    }
}

}  // namespace

std::vector<AlbumInfo> GalleryPluginAndroid::LoadAlbums() {
    std::vector<StoreRow> rows;
    // A video is what the store lists among its videos, whatever its name; the
    // extension tells only when the video table could not be read.
    bool storeTellsVideos = false;
    // A failure keeps the rows read so far. If the image table throws, the video table is not
    // tried; if the video table throws midway, its rows already read stay videos and the rest are
    // judged by their extension.
    try {
        ReadTable(kMediaStoreImages, false, rows);
        ReadTable(kMediaStoreVideo, true, rows);
        storeTellsVideos = true;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Error in LoadAlbums: ") + e.what());
    }
    // The two tables together in the order the gallery shows: oldest first.
    std::stable_sort(rows.begin(), rows.end(), [](const StoreRow& a, const StoreRow& b) {
        // The path settles equal dates, so the order does not depend on which table a row came
        // from. Rows (5, "b"), (3, "z"), (5, "a") come out as "z", "a", "b".
        return a.added != b.added ? a.added < b.added : a.path < b.path;
    });
    std::vector<AssetRef> assets;
    for (const StoreRow& row : rows) {
        const bool video = row.video || (!storeTellsVideos && LowerExtension(row.path) == ".mp4");
        assets.push_back(GetAssetInfo(row.path, row.id, video));
    }
    // Replaces the previous listing. The pointers are shared with the albums returned, so
    // FindListed gives the very object the picker shows.
    _listed = assets;
    return GetAlbumInfos(assets);
}

AssetRef GalleryPluginAndroid::GetAssetInfo(const std::string& path, const std::string& id,
                                            bool video) {
    auto asset = std::make_shared<AssetInfo>();
    asset->id = id;
    asset->originalPath = path;
    if (video) {
        asset->mediaType = AssetInfo::MediaType::Video;
        const auto properties = std::get<std::string>(
            java::CallStatic(kPluginClass, "GetVideoProperties", {CurrentActivity(), path}));
        const auto fields = SplitDropEmpty(properties, '>');
        // Exactly four non-empty pieces are needed. "a>b>12.5>90" gives the duration "12.5" and
        // the rotation "90"; if one field is empty, the split returns three pieces and the item is
        // marked broken.
        if (fields.size() == 4) {
            asset->SetDuration(fields[2]);
            asset->rotation = fields[3];
        } else {
            asset->isBroken = true;  // no picture track the plug-in can read
        }
    }
    return asset;
}

// An album is named after the last folder of the path: "/x/Camera/a.jpg" goes to "Camera", and so
// does "/y/Camera/b.jpg". Albums stand in the order of their first item, which is the oldest one
// because the items arrive sorted.
std::vector<AlbumInfo> GalleryPluginAndroid::GetAlbumInfos(const std::vector<AssetRef>& assets) {
    std::vector<AlbumInfo> albums;
    for (const auto& asset : assets) {
        const std::string key =
            std::filesystem::path(asset->originalPath).parent_path().filename().string();
        auto album = std::find_if(albums.begin(), albums.end(),
                                  [&](const AlbumInfo& a) { return a.name == key; });
        // The iterator is taken anew from insert, since growing the vector can invalidate the old
        // one.
        if (album == albums.end()) album = albums.insert(albums.end(), AlbumInfo(key));
        album->AddAsset(asset);
    }
    return albums;
}

// Null when the id is not in the last listing, or when nothing has been listed yet. If an image
// and a video share an id, the earlier one in the sorted list is found.
AssetRef GalleryPluginAndroid::FindListed(const std::string& id) {
    for (const auto& asset : _listed) {
        if (asset->id == id) return asset;
    }
    return nullptr;
}

void GalleryPluginAndroid::AddMakeThumbnail(AssetRef info, Action callback) {
    Add({std::move(info), std::move(callback), JobKind::Thumbnail, {}, 0, 0, false, {}});
}

void GalleryPluginAndroid::AddMakeImage(AssetRef info, std::filesystem::path path, int width,
                                        int height, bool fitInside, Action callback) {
    Add({std::move(info),
         std::move(callback),
         JobKind::Image,
         std::move(path),
         width,
         height,
         fitInside,
         {}});
}

void GalleryPluginAndroid::AddTrimVideo(AssetRef info, std::filesystem::path path, Action end,
                                        Progress progress) {
    Add({std::move(info), std::move(end), JobKind::Trim, std::move(path), 0, 0, false,
         std::move(progress)});
}

void GalleryPluginAndroid::Add(QueueItem item) {
    // Makes sure a component exists, for without one no Update would take jobs from the queue. The
    // queue is static, so jobs outlive a component that is replaced.
    Instance();
    _queue.push_back(std::move(item));
}

// Update raises _isReady after each action from this queue, so what is put here must be a job's
// final answer. Anything sent midway would let the next job start while the current one still
// runs.
void GalleryPluginAndroid::CallOnMainThread(Action action) {
    std::lock_guard lock(_executionMutex);
    _executionQueue.push_back(std::move(action));
}

void GalleryPluginAndroid::ResetQueues() {
    _queue.clear();
    std::lock_guard lock(_executionMutex);
    _executionQueue.clear();
}

void GalleryPluginAndroid::Update() {
    if (_isReady && !_queue.empty()) {
        _isReady = false;
        QueueItem job = std::move(_queue.front());
        _queue.pop_front();
        StartJob(std::move(job));
    }
    Action action;
    {
        // The lock covers just the removal. The action runs after it is released, because a
        // callback that called CallOnMainThread would otherwise wait for a mutex its own thread
        // holds.
        std::lock_guard lock(_executionMutex);
        if (_executionQueue.empty()) return;
        action = std::move(_executionQueue.front());
        _executionQueue.pop_front();
    }
    if (action) action();
    // Set after the callback, and the start of jobs stands above, so a job queued by the callback
    // is not started before the next Update.
    _isReady = true;
}

// Runs on the main thread and gathers everything the worker needs. The item must not be null, as
// its path and id are read here.
void GalleryPluginAndroid::StartJob(QueueItem job) {
    const std::string output = job.kind == JobKind::Thumbnail
                                   ? GalleryPlugin::ThumbnailPath(job.info)->string()
                                   : job.path.string();
    // Fetched here and carried in the arguments, so the first lookup of the activity does not fall
    // to a worker.
    const java::JavaRef activity = CurrentActivity();
    java::JavaArgs args;
    const char* method = "MakeThumbnail";
    java::JavaRef receiver;
    if (job.kind == JobKind::Trim) {
        method = "TrimVideo";
        receiver = std::make_shared<ATrimCallbackAndroid>(job.callback, job.progress);
        args = {activity, job.info->originalPath, output, receiver};
    } else {
        receiver = std::make_shared<ACallbackAndroid>(job.callback);
        // The order is the plug-in's parameter order, with the receiver last: five arguments for a
        // thumbnail, eight for an image with width, height and fit, and four for a trim, which
        // passes no id.
        args = {activity, job.info->originalPath, output, job.info->id};
        if (job.kind == JobKind::Image) {
            method = "MakeImage";
            args.insert(args.end(), {job.width, job.height, job.fitInside});
        }
        args.push_back(receiver);
    }
    const bool trim = job.kind == JobKind::Trim;
    // Everything is captured by value, since the work can run after StartJob has returned. The
    // method pointer stays valid because it points to a string literal.
    auto work = [method, args = std::move(args), receiver, trim] {
        // A pool thread must be attached to the Java VM before it makes Java calls. It is detached
        // after the catch block, which itself may still call the receiver.
        java::AttachCurrentThread();
        try {
            java::CallStatic(kPluginClass, method, args);
        } catch (const std::exception& e) {
            // Counted as the answer (the receivers answer once at most): a
            // plug-in that throws would otherwise keep the queue busy for good.
            engine::Debug::LogError(std::string("Error in Android_MakeThumbnail: ") + e.what());
            // A trim reports failure through a non-empty text, so the exception's message goes
            // along. The image receiver gets no arguments, and its caller learns of the failure
            // from the missing file.
            receiver->Call(trim ? "OnTrimEnd" : "OnReceivedThumbnailCallback",
                           trim ? java::JavaArgs{std::string(e.what())} : java::JavaArgs{});
        }
        java::DetachCurrentThread();
    };
    if (!engine::ThreadPool::Instance().Run(std::move(work))) {
        engine::Debug::LogError("Error in Android_MakeThumbnail: the thread pool is stopped");
    }
}

}  // namespace quillora

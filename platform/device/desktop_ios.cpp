/*
 * Answers gallery requests with a JSON list of albums, or with messages to named scene objects.
 * Listing probes videos and runs on the calling thread, while the image and trim requests become
 * thread pool jobs that find the asset by id, do the work and send the outcome. If the pool
 * refuses a job, the calling thread sends the error message instead, so the requester still hears
 * back.
 */
#include "platform/device/desktop_ios.h"

#include <nlohmann/json.hpp>

#include "platform/device/desktop_gallery.h"
#include "platform/device/picture_file.h"
#include "platform/device/video_trim.h"
#include "platform/engine/send_message.h"
#include "platform/engine/thread_pool.h"
#include "platform/engine/video_probe.h"

namespace device::ios {
namespace {

// A folder name is bytes; the list is JSON, which holds only UTF-8. Each
// ill-formed byte reads as U+FFFD, so the album still shows with its files.
std::string ShownName(const std::string& folderName) {
    // The JSON library replaces ill-formed bytes while dumping, not while storing, so the name is
    // written out and parsed back to get clean text for use as a key.
    const std::string quoted =
        nlohmann::json(folderName).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(quoted).get<std::string>();
}

}  // namespace

std::string AlbumsData(const std::vector<GalleryFile>& files) {
    // Starting from an object makes an empty gallery print as {} rather than null.
    nlohmann::ordered_json albums = nlohmann::ordered_json::object();
    for (const GalleryFile& file : files) {
        nlohmann::ordered_json item = {{"id", file.localIdentifier},
                                       {"mediaType", file.isVideo ? "video" : "photo"}};
        if (file.isVideo) {
            std::string error;
            const auto properties = engine::ProbeVideo(file.path.string(), error);
            // A video that cannot be probed stays in the list with a duration of 0.
            item["duration"] = properties ? properties->durationSeconds : 0.0;
        }
        item["creationDate"] = file.creationDate;
        // A new album name starts as null, which push_back turns into an array.
        albums[ShownName(file.album)].push_back(std::move(item));
    }
    return albums.dump();
}

std::string _AGP_GetAlbumsData() {
    return AlbumsData(DesktopGallery::List());
}

void _AGP_MakeImage(const std::string& saveFilePath, const std::string& id, int width, int height,
                    PictureFit fit) {
    // Captures copies, since the job may run after the caller's strings are gone.
    auto job = [=] {
        const auto file = DesktopGallery::Find(id);
        const bool made =
            file && MakePictureFile(file->path, saveFilePath, width, height, fit).empty();
        engine::SendMessage(
            "AMediaCallbackiOS",
            made ? "OnReceivedThumbnailCallback" : "OnReceivedThumbnailCallbackError", id);
    };
    if (!engine::ThreadPool::Instance().Run(job)) {
        engine::SendMessage("AMediaCallbackiOS", "OnReceivedThumbnailCallbackError", id);
    }
}

void _AGP_TrimVideo(const std::string& assetId, const std::string& saveVideoPath) {
    auto job = [=] {
        const auto file = DesktopGallery::Find(assetId);
        std::string error = file ? "" : "no video " + assetId;
        // An empty `error` means success from here on; a missing asset skips the trim and reports
        // its text below.
        if (file) {
            error = TrimVideoFile(file->path, saveVideoPath, kPageVideoSeconds, [](int percent) {
                engine::SendMessage("iOSNativeVideoTrim", "OnTrimminVideoProgress",
                                    "progress " + std::to_string(percent));
            });
        }
        if (error.empty()) {
            engine::SendMessage("iOSNativeVideoTrim", "OnTrimminVideoEnd", saveVideoPath);
        } else {
            engine::SendMessage("iOSNativeVideoTrim", "OnTrimminVideoError", error);
        }
    };
    if (!engine::ThreadPool::Instance().Run(job)) {
        engine::SendMessage("iOSNativeVideoTrim", "OnTrimminVideoError", "shutting down");
    }
}

}  // namespace device::ios

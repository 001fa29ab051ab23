/*
 * Sends each gallery request to the back-end of the platform the app runs on and fixes the size
 * and fit of the images made. Thumbnails, page images and covers differ only in these settings and
 * in where the file goes. The calls return at once: the back-ends queue the job and run the
 * callback later, so a caller must wait for the callback before it looks for the file.
 */
#include "quillora/creation/gallery/gallery_plugin.h"

#include "platform/engine/application.h"
#include "quillora/creation/gallery/a_callback_ios.h"
#include "quillora/creation/gallery/gallery_plugin_android.h"
#include "quillora/creation/gallery/gallery_plugin_ios.h"

namespace quillora {
namespace {

using engine::Application;
using engine::RuntimePlatform;

constexpr int kThumbnailSize = 256;
constexpr int kPageSize = 1000;
constexpr int kCoverWidth = 1000, kCoverHeight = 800;

void MakeImage(const AssetRef& asset, const std::filesystem::path& path, int width, int height,
               bool fitInside, GalleryPlugin::Action callback) {
    // A null item is dropped together with its callback, which then never runs. The back-ends rely
    // on this check, as they read the item's id and path without one of their own.
    if (!asset) return;
    switch (Application::Platform()) {
        case RuntimePlatform::IPhonePlayer:
            ACallbackiOS::Instance()->AddMakeThumbnail(
                {asset->id, path.string(), width, height, fitInside}, std::move(callback));
            break;
        case RuntimePlatform::Android:
            GalleryPluginAndroid::AddMakeImage(asset, path, width, height, fitInside,
                                               std::move(callback));
            break;
        case RuntimePlatform::Other:
            break;
    }
}

}  // namespace

std::vector<AlbumInfo> GalleryPlugin::LoadAlbums() {
    switch (Application::Platform()) {
        case RuntimePlatform::IPhonePlayer:
            // Called for its effect alone: the object that receives native messages exists before
            // the native side is first asked for anything.
            ACallbackiOS::Instance();
            return GalleryPluginiOS::LoadAlbums();
        case RuntimePlatform::Android:
            return GalleryPluginAndroid::LoadAlbums();
        case RuntimePlatform::Other:
            break;
    }
    return {};
}

void GalleryPlugin::MakeThumbnail(const AssetRef& asset, Action callback) {
    if (!asset) return;
    // Android needs no path here, because its StartJob works out ThumbnailPath itself when the
    // job's turn comes.
    if (Application::Platform() == RuntimePlatform::Android) {
        GalleryPluginAndroid::AddMakeThumbnail(asset, std::move(callback));
        return;
    }
    if (auto path = ThumbnailPath(asset)) {
        MakeImage(asset, *path, kThumbnailSize, kThumbnailSize, false, std::move(callback));
    }
}

void GalleryPlugin::MakeAlbumTexture(const AssetRef& asset, const std::filesystem::path& path,
                                     Action callback) {
    // A page shows its photo whole, as a printed book's page does.
    MakeImage(asset, path, kPageSize, kPageSize, true, std::move(callback));
}

void GalleryPlugin::MakeAlbumCover(const AssetRef& asset, const std::filesystem::path& path,
                                   Action callback) {
    // Not fitted inside, so the picture fills the 1000 x 800 box, where a page image keeps the
    // whole picture in a square one.
    MakeImage(asset, path, kCoverWidth, kCoverHeight, false, std::move(callback));
}

std::filesystem::path GalleryPlugin::ThumbnailFolder() {
    return Application::PersistentDataPath().string() + "/thumbnail";
}

std::optional<std::filesystem::path> GalleryPlugin::ThumbnailPath(const AssetRef& asset) {
    if (!asset) return std::nullopt;
    // Has to stay inside ThumbnailFolder, which spells out the same "/thumbnail" part: change both
    // together, or files are sought where no folder was made.
    return Application::PersistentDataPath().string() + "/thumbnail/" + asset->ThumnailName();
}

}  // namespace quillora

#pragma once
// The app's way into the device gallery: listing its albums and having image
// files made from its items. Jobs go one at a time to the native plug-in of
// the platform; every callback runs on the main thread. On platforms other
// than Android and iOS nothing is listed and jobs are ignored.
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "quillora/creation/gallery/asset_info.h"

namespace quillora {

class GalleryPlugin {
  public:
    using Action = std::function<void()>;

    static std::vector<AlbumInfo> LoadAlbums();
    // Writes the item's 256 x 256 thumbnail at ThumbnailPath(asset).
    static void MakeThumbnail(const AssetRef& asset, Action callback);
    // A page image (1000 x 1000) and a cover image (1000 x 800) at `path`.
    static void MakeAlbumTexture(const AssetRef& asset, const std::filesystem::path& path,
                                 Action callback);
    static void MakeAlbumCover(const AssetRef& asset, const std::filesystem::path& path,
                               Action callback);

    // Nobody creates the folder here: the picker does before it asks.
    static std::filesystem::path ThumbnailFolder();
    static std::optional<std::filesystem::path> ThumbnailPath(const AssetRef& asset);
};

}  // namespace quillora

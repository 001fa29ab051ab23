/*
 * Fills a raw image with an item's thumbnail in asynchronous steps. Show loads the file if it
 * exists; otherwise it has the gallery bridge make one and loads it afterwards. The steps share
 * one Fill, whose number Clear advances, and compare it with the number they were made with. Call
 * Clear before refilling, because Show does not advance the number itself.
 */
#include "quillora/creation/thumbnail_image.h"

#include <filesystem>

#include "platform/engine/debug.h"
#include "quillora/albums/texture_loader.h"
#include "quillora/creation/gallery/gallery_plugin.h"

namespace quillora {
namespace {

// The fill a request belongs to is the one current when it was made.
template <typename Fill>
TextureLoader::TextureCallback Arrival(const std::shared_ptr<Fill>& fill,
                                       engine::WeakRef<engine::RawImage> image,
                                       std::function<void()> shown) {
    // The number is copied while the fill is shared: a request made at 3 finds 4 after one Clear,
    // and its texture is destroyed.
    return [fill, expected = fill->number, image, shown](engine::Texture2D texture) {
        auto* raw = image.Lock();
        if (!raw || fill->number != expected) {
            texture.Destroy();
            return;
        }
        fill->pending = false;
        raw->SetTexture(std::move(texture));
        if (shown) shown();
    };
}

}  // namespace

void ThumbnailImage::Show(const AssetRef& asset, std::function<void()> shown,
                          std::function<void()> failed) {
    const auto path = GalleryPlugin::ThumbnailPath(asset);
    if (!path) {
        engine::Debug::LogError("Error [UIThumbnail: SetUp] ThumbnailPath is null");
        return;
    }
    _fill->pending = true;
    auto arrival = Arrival(_fill, _image, std::move(shown));
    std::error_code error;
    if (std::filesystem::exists(*path, error)) {
        TextureLoader::Instance()->LoadTextureFromLocal(*path, std::move(arrival));
        return;
    }
    GalleryPlugin::MakeThumbnail(
        asset, [fill = _fill, expected = _fill->number, image = _image, file = *path,
                arrival = std::move(arrival), failed = std::move(failed)] {
            // A stale request ends here, before `failed` could mark a cell that has moved on.
            if (fill->number != expected || !image.Lock()) return;
            std::error_code missing;
            if (!std::filesystem::exists(file, missing)) {
                fill->pending = false;
                if (failed) failed();
                return;
            }
            TextureLoader::Instance()->LoadTextureFromLocal(file, arrival);
        });
}

bool ThumbnailImage::Clear() {
    // Advanced even when no texture is shown, since a load may still be on its way.
    ++_fill->number;
    _fill->pending = false;
    auto* raw = _image.Lock();
    if (!raw || !raw->Texture()) return false;
    engine::Texture2D texture = raw->Texture();
    // Detached before it is destroyed, so the image does not hold a dead texture.
    raw->SetTexture({});
    texture.Destroy();
    return true;
}

}  // namespace quillora

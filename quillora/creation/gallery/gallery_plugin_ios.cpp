/*
 * Turns the album list that the native side gives as JSON into albums and items, and passes single
 * image jobs on to it. LoadAlbums fetches the text and ParseAlbumJson reads it, so the parsing can
 * be used without a device. Failures are not thrown to the caller: they give an empty or shortened
 * list. MakeThumbnail keeps no state and does no queueing, so taking turns is left to its caller.
 */
#include "quillora/creation/gallery/gallery_plugin_ios.h"

#include <nlohmann/json.hpp>

#include "platform/device/desktop_ios.h"
#include "platform/engine/debug.h"

namespace quillora {
namespace {

// Any value as the text a JSON reader prints for it: 12.5 reads "12.5".
std::string TextOf(const nlohmann::ordered_json& value) {
    // A string is taken as it is, because dump would put quotation marks around it and the
    // comparison with "photo" would fail.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

std::vector<AlbumInfo> GalleryPluginiOS::LoadAlbums() {
    std::string json;
    try {
        json = device::ios::_AGP_GetAlbumsData();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("_AGP_GetAlbumsData called: ") + e.what());
        return {};
    }
    return ParseAlbumJson(json);
}

std::vector<AlbumInfo> GalleryPluginiOS::ParseAlbumJson(const std::string& json) {
    // The false turns exceptions off: malformed text gives a discarded value, which the next line
    // answers with an empty list.
    const auto root = nlohmann::ordered_json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return {};
    std::vector<AlbumInfo> albums;
    try {
        // The ordered JSON type keeps albums in the order of the text, where the default one would
        // sort them by name.
        for (const auto& [name, items] : root.items()) {
            if (!items.is_array() || items.empty()) continue;
            AlbumInfo album(name);
            for (const auto& item : items) {
                // Ends the whole reading, not just this album. If "A" is good and "B" holds a bare
                // number, "A" is returned, while "B" and all that follows are left out.
                if (!item.is_object()) throw std::runtime_error("album item is not an object");
                auto asset = std::make_shared<AssetInfo>();
                if (auto type = item.find("mediaType"); type != item.end()) {
                    // Anything but "photo" counts as a video; an item without the field stays an
                    // image, the default.
                    asset->mediaType = TextOf(*type) == "photo" ? AssetInfo::MediaType::Image
                                                                : AssetInfo::MediaType::Video;
                }
                if (auto id = item.find("id"); id != item.end()) asset->id = TextOf(*id);
                if (auto duration = item.find("duration"); duration != item.end()) {
                    asset->SetDuration(TextOf(*duration));
                }
                if (auto date = item.find("creationDate"); date != item.end()) {
                    asset->creationDate = TextOf(*date);
                }
                album.AddAsset(std::move(asset));
            }
            albums.push_back(std::move(album));
        }
    } catch (const std::exception&) {
        engine::Debug::LogError("Error parse json album data from iOS");
    }
    return albums;
}

void GalleryPluginiOS::MakeThumbnail(const std::string& saveFilePath, const std::string& id,
                                     int width, int height, bool fitInside) {
    device::ios::_AGP_MakeImage(saveFilePath, id, width, height,
                                fitInside ? device::PictureFit::Inside : device::PictureFit::Fill);
}

}  // namespace quillora

// The gallery's album list reaches the app as JSON made from folder names,
// which are any bytes but '/', and its durations as texts. The input is read
// three ways: as the list's JSON, as a duration text, and (up to its first
// newline) as a folder name the device side lists. Whatever the name, its one
// file must list, under a name that is UTF-8, and the same name when it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/device/desktop_gallery.h"
#include "platform/device/desktop_ios.h"
#include "platform/engine/debug.h"
#include "protocol/utf8.h"
#include "quillora/creation/gallery/asset_info.h"
#include "quillora/creation/gallery/gallery_plugin_ios.h"

namespace {

bool IsTwoDigits(std::string_view text, int below) {
    return text.size() == 2 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' &&
           text[1] <= '9' && (text[0] - '0') * 10 + (text[1] - '0') < below;
}

// "mm:ss", or "hh:mm:ss" with a clock hour of 1 to 12.
bool IsDurationText(std::string_view text) {
    if (text.size() == 5)
        return IsTwoDigits(text.substr(0, 2), 60) && text[2] == ':' &&
               IsTwoDigits(text.substr(3, 2), 60);
    return text.size() == 8 && IsTwoDigits(text.substr(0, 2), 13) && text.substr(0, 2) != "00" &&
           text[2] == ':' && IsDurationText(text.substr(3));
}

void CheckDurations(const std::vector<quillora::AlbumInfo>& albums) {
    for (const auto& album : albums) {
        for (const auto& asset : album.assets) {
            if (!IsDurationText(asset->Duration())) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Debug::SetConsoleEnabled(false), true);
    (void)quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);

    CheckDurations(quillora::GalleryPluginiOS::ParseAlbumJson(input));

    quillora::AssetInfo asset;
    asset.SetDuration(input);
    if (!IsDurationText(asset.Duration())) std::abort();

    device::GalleryFile file;
    file.album = input.substr(0, input.find('\n'));
    file.localIdentifier = "00000000-0000-0000-0000-000000000001/L0/001";
    const auto albums = quillora::GalleryPluginiOS::ParseAlbumJson(device::ios::AlbumsData({file}));
    if (albums.size() != 1 || albums[0].assets.size() != 1 ||
        albums[0].assets[0]->id != file.localIdentifier || !protocol::IsValidUtf8(albums[0].name) ||
        (protocol::IsValidUtf8(file.album) && albums[0].name != file.album)) {
        std::abort();
    }
    return 0;
}

#pragma once
// An album record that names the device's user in one role, for the tests of
// the managers that keep, list and move albums.
#include <memory>
#include <string>

#include "quillora/albums/album_data.h"

namespace quillora {

inline std::shared_ptr<AlbumData> AlbumAs(AlbumData::UserType type, const std::string& id) {
    auto album = std::make_shared<AlbumData>();
    album->AddUser(id, type);
    return album;
}
inline std::shared_ptr<AlbumData> CreatedAlbum(const std::string& id) {
    return AlbumAs(AlbumData::UserType::Creator, id);
}
inline std::shared_ptr<AlbumData> ViewedAlbum(const std::string& id) {
    return AlbumAs(AlbumData::UserType::Viewer, id);
}

}  // namespace quillora

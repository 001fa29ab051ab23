#pragma once
// The iOS back-end of the gallery bridge: the native album list as JSON, and
// the hand-over of one image job to the native side.
#include <string>
#include <vector>

#include "quillora/creation/gallery/asset_info.h"

namespace quillora {

class GalleryPluginiOS {
  public:
    static std::vector<AlbumInfo> LoadAlbums();
    // {"album name": [{"mediaType", "id", "duration", "creationDate"}, ...], ...}
    static std::vector<AlbumInfo> ParseAlbumJson(const std::string& json);
    static void MakeThumbnail(const std::string& saveFilePath, const std::string& id, int width,
                              int height, bool fitInside);
};

}  // namespace quillora

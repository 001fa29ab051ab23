#pragma once
// Album media in the backend's file storage: one upload at a time answers the
// stored file's download address, and an album's page files are removed when
// its creator deletes it. Objects live at "albums/<id>/0.jpg" (cover) and
// "albums/<id>/<n>.jpg" or "<n>.mp4" (page n, 1 to 12).
//
// Main thread only; callbacks run on the main thread.
#include <filesystem>
#include <functional>
#include <string>

#include "quillora/albums/album_data.h"

namespace quillora {

class StorageManager {
  public:
    using UploadCallback = std::function<void(std::string result)>;

    // Uploads the local file at `filePath` to `childPath` below the storage
    // root. Calls back exactly once: with the download address, or with
    // "error" (no such file, an unsafe path, a failed or cancelled request).
    static void UploadFile(const std::string& childPath, const std::filesystem::path& filePath,
                           UploadCallback callback);

    // Asks for the deletion of each page file of the album (not the cover)
    // and calls back at once; the deletions are not awaited and fail silently.
    static void RemoveAlbumFolder(const AlbumData& album, std::function<void()> callback);
};

}  // namespace quillora

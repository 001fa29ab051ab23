#pragma once
// The desktop device profile's photo library: a folder (the `--gallery DIR`
// option) of photos (JPEG, PNG, HEIC) and videos (MP4, MOV, M4V, 3GP, MKV,
// WebM). Each file is one
// gallery item; the folder holding it names its album, as a phone lists
// camera folders. Items get the identifiers a phone would give them: a media
// store row id (Android) and a local identifier (iOS), both derived from the
// file's place, size and time, so they stay the same across runs while the
// file does, and a replaced file is a new item (its cached thumbnail is not
// shown for it).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace device {

struct GalleryFile {
    std::filesystem::path path;
    std::string album;
    bool isVideo = false;
    std::string rowId;              // decimal
    std::string localIdentifier;    // "8-4-4-4-12 hex digits/L0/001"
    std::string creationDate;       // "yyyy-MM-dd HH:mm:ss", UTC, of the file's time
    std::int64_t addedSeconds = 0;  // the file's time, as the media store's "date_added"
};

class DesktopGallery {
  public:
    static void SetFolder(std::filesystem::path folder);
    static std::filesystem::path Folder();

    // Every item, oldest first and then by path, as a media store lists its
    // rows. A missing folder is an empty gallery.
    static std::vector<GalleryFile> List();
    // By row id or local identifier.
    static std::optional<GalleryFile> Find(const std::string& id);
};

}  // namespace device

#pragma once
// Books made on this device whose record is not written yet: the creator left
// a publication that failed. No cloud list holds them, so each one's record
// is kept beside its files until it is published, and the library lists it
// again after the app starts anew.
#include <memory>
#include <vector>

#include "quillora/albums/album_data.h"

namespace quillora {

class UnpublishedBooks {
  public:
    static constexpr const char* kFileName = "unpublished.txt";

    // Failures are logged: the book then lasts only as long as this run.
    static void Keep(const AlbumData& album);
    static void Forget(const AlbumData& album);
    // Every kept book, the creator's and unpublished; unreadable ones are skipped.
    static std::vector<std::shared_ptr<AlbumData>> Load();
};

}  // namespace quillora

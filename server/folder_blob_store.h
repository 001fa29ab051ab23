#pragma once
// Blobs as files of one folder, each under a random name. An upload is written
// to a part file, flushed and renamed into place when finished, so that no
// reader (in this process or another sharing the folder) sees half a blob.
#include <filesystem>
#include <memory>
#include <string>

#include "server/blob_store.h"

namespace server {

class FolderBlobStore final : public BlobStore {
  public:
    // Creates the folder (owner-only) and removes the part files of uploads a
    // crash cut short; nullptr (with the reason) when the folder cannot be made.
    static std::unique_ptr<FolderBlobStore> Open(const std::filesystem::path& folder,
                                                 std::string* error);

    std::unique_ptr<BlobUpload> StartUpload() override;
    std::unique_ptr<BlobReader> Open(const std::string& key) override;
    bool Remove(const std::string& key) override;

  private:
    explicit FolderBlobStore(std::filesystem::path folder) : _folder(std::move(folder)) {}

    const std::filesystem::path _folder;
};

}  // namespace server

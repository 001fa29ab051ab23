#pragma once
// An object (or folder) of the file storage by its "/"-path. A cheap value
// that refers to its storage weakly; requests fail once that storage is gone.
#include <memory>
#include <string>
#include <string_view>

#include "platform/backend/storage_metadata.h"
#include "platform/backend/task.h"

namespace backend {

class Storage;

class StorageReference {
  public:
    StorageReference Child(std::string_view path) const;

    // The full path below the root ("albums/<id>/0.jpg"); "" for the root.
    const std::string& Path() const { return _path; }
    // The last segment.
    std::string Name() const;

    // Uploads the local file at `fileAddress`, a "file://" address of an
    // absolute path ("file:///data/albums/x/0.jpg"), replacing the object.
    Task<StorageMetadata> PutFileAsync(const std::string& fileAddress) const;
    // The object's public download address (a full web address with its token).
    Task<std::string> GetDownloadUrlAsync() const;
    Task<void> DeleteAsync() const;

  private:
    friend class Storage;
    StorageReference(std::weak_ptr<Storage> storage, std::string path);
    template <typename T, typename F>
    Task<T> Run(F request) const;

    std::weak_ptr<Storage> _storage;
    std::string _path;
};

}  // namespace backend

#pragma once
// The file storage. Objects are reached through StorageReference;
// implementations provide the object operations below it.
#include <memory>
#include <string>

#include "platform/backend/storage_metadata.h"
#include "platform/backend/task.h"

namespace backend {

class StorageReference;

class Storage : public std::enable_shared_from_this<Storage> {
  public:
    static std::shared_ptr<Storage> DefaultInstance();
    virtual ~Storage() = default;

    StorageReference RootReference();

  protected:
    friend class StorageReference;
    // `path` is the object's name, already checked (not empty).
    virtual Task<StorageMetadata> PutFileAsync(const std::string& path,
                                               const std::string& fileAddress) = 0;
    virtual Task<std::string> GetDownloadUrlAsync(const std::string& path) = 0;
    virtual Task<void> DeleteAsync(const std::string& path) = 0;
};

}  // namespace backend

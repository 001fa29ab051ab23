#pragma once
#include <memory>

#include "platform/backend/storage.h"

namespace testing_support {

class ScriptedServices;

// Objects of the scripted backend: an upload completed from the model reads
// the local file into StoredObjects(); download addresses are
// "https://storage.test/v0/b/<bucket>/o/<encoded path>?alt=media&token=<token>".
class ScriptedStorage : public backend::Storage {
  public:
    explicit ScriptedStorage(std::weak_ptr<ScriptedServices> services)
        : _services(std::move(services)) {}

  protected:
    backend::Task<backend::StorageMetadata> PutFileAsync(const std::string& path,
                                                         const std::string& fileAddress) override;
    backend::Task<std::string> GetDownloadUrlAsync(const std::string& path) override;
    backend::Task<void> DeleteAsync(const std::string& path) override;

  private:
    std::weak_ptr<ScriptedServices> _services;
};

}  // namespace testing_support

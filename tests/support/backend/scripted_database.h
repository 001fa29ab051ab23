/*
 * Declares a database that keeps no data itself: its calls become requests to the scripted
 * services, which own the tree and the access rules.
 */
#pragma once
#include <memory>

#include "platform/backend/database.h"
#include "tests/support/backend/scripted_request.h"

namespace testing_support {

class ScriptedServices;

// Reads and writes the scripted backend's tree when completed from the model.
class ScriptedDatabase : public backend::Database {
  public:
    explicit ScriptedDatabase(std::weak_ptr<ScriptedServices> services)
        : _services(std::move(services)) {}

  protected:
    backend::Task<backend::DataSnapshot> GetValueAsync(const std::string& path) override;
    backend::Task<void> SetValueAsync(const std::string& path, const std::string& text) override;
    backend::Task<void> SetRawJsonValueAsync(const std::string& path,
                                             const std::string& json) override;
    backend::Task<void> RemoveValueAsync(const std::string& path) override;

  private:
    // Common route of the set and remove calls; `kind` is recorded with the request and also
    // decides how `body` is read.
    backend::Task<void> Write(RequestKind kind, const std::string& path, const std::string& body);

    // When this has expired, calls return a canceled task.
    std::weak_ptr<ScriptedServices> _services;
};

}  // namespace testing_support

#pragma once
// A node of the JSON tree by its path. A cheap value; it refers to its
// database weakly, and requests on it fail once that database is gone. A bad
// path is not thrown: every request on such a reference fails with its reason.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/data_snapshot.h"
#include "platform/backend/task.h"

namespace backend {

class Database;

class DatabaseReference {
  public:
    // A key or a "/"-path below this node.
    DatabaseReference Child(std::string_view path) const;
    // A new child under a unique key made here, without a request; nothing is written.
    DatabaseReference Push() const;

    // The last key; "" for the root.
    std::string Key() const;
    // The keys joined by "/"; "" for the root.
    std::string Path() const;

    Task<DataSnapshot> GetValueAsync() const;
    // Writes `text` as a JSON string, replacing what was there.
    Task<void> SetValueAsync(const std::string& text) const;
    // Writes the JSON value `json` (any JSON), replacing what was there.
    Task<void> SetRawJsonValueAsync(const std::string& json) const;
    Task<void> RemoveValueAsync() const;

  private:
    friend class Database;
    DatabaseReference(std::weak_ptr<Database> database, std::vector<std::string> keys,
                      std::string error);
    template <typename T, typename F>
    Task<T> Run(F request) const;

    std::weak_ptr<Database> _database;
    std::vector<std::string> _keys;
    std::string _error;  // why the path is bad; empty when it is fine
};

}  // namespace backend

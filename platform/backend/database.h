#pragma once
// The realtime JSON tree. Reads and writes go through DatabaseReference;
// implementations provide the path operations below it.
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

#include "platform/backend/data_snapshot.h"
#include "platform/backend/task.h"
#include "protocol/push_id_generator.h"

namespace backend {

class DatabaseReference;

class Database : public std::enable_shared_from_this<Database> {
  public:
    static std::shared_ptr<Database> DefaultInstance();
    virtual ~Database() = default;

    DatabaseReference RootReference();
    DatabaseReference GetReference(std::string_view path);

  protected:
    friend class DatabaseReference;
    // `path` is the node's keys joined by "/", already checked; "" is the root.
    virtual Task<DataSnapshot> GetValueAsync(const std::string& path) = 0;
    virtual Task<void> SetValueAsync(const std::string& path, const std::string& text) = 0;
    virtual Task<void> SetRawJsonValueAsync(const std::string& path, const std::string& json) = 0;
    virtual Task<void> RemoveValueAsync(const std::string& path) = 0;

    // Any thread; needs no request.
    std::string NewPushId();

  private:
    std::mutex _randomMutex;
    std::mt19937_64 _random{std::random_device{}()};
    protocol::PushIdGenerator _pushIds;
};

}  // namespace backend

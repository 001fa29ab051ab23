/*
 * Builds paths into the JSON tree and passes requests on to the database behind them. Child and
 * Push return new references and leave the old one unchanged. A bad path is recorded as text in
 * the new reference and handed down to its descendants; it surfaces when Run turns a request into
 * a failed task.
 */
#include "platform/backend/database_reference.h"

#include <utility>

#include "platform/backend/database.h"
#include "platform/backend/service_exception.h"
#include "platform/backend/task_completion_source.h"
#include "protocol/database_keys.h"

namespace backend {

DatabaseReference::DatabaseReference(std::weak_ptr<Database> database,
                                     std::vector<std::string> keys, std::string error)
    : _database(std::move(database)), _keys(std::move(keys)), _error(std::move(error)) {}

DatabaseReference DatabaseReference::Child(std::string_view path) const {
    std::vector<std::string> added;
    std::string error = _error;
    // The first error sticks: once one is set, later paths are not even split. The depth limit
    // applies to the existing and added keys together.
    if (error.empty() && (!protocol::SplitPath(path, added) ||
                          _keys.size() + added.size() > protocol::kMaxPathDepth)) {
        error = "Invalid path: Invalid token in path";
        // Drops what was split before the failure, so the keys stay those of the parent.
        added.clear();
    }
    auto keys = _keys;
    keys.insert(keys.end(), added.begin(), added.end());
    return {_database, std::move(keys), std::move(error)};
}

DatabaseReference DatabaseReference::Push() const {
    auto database = _database.lock();
    // With the database gone no key can be made; the copy of this node returned instead gives
    // canceled tasks, unless it already carries a path error.
    return database ? Child(database->NewPushId()) : *this;
}

std::string DatabaseReference::Key() const {
    return _keys.empty() ? std::string() : _keys.back();
}

std::string DatabaseReference::Path() const {
    std::string path;
    for (const auto& key : _keys) path += (path.empty() ? "" : "/") + key;
    return path;
}

template <typename T, typename F>
Task<T> DatabaseReference::Run(F request) const {
    // Checked before the database, so a bad path reports 400 even when the database is gone.
    if (!_error.empty()) return FailedTask<T>(std::make_shared<ServiceException>(400, _error));
    // The local shared pointer keeps the database alive for the duration of the call.
    auto database = _database.lock();
    if (!database) return CanceledTask<T>();
    return request(*database, Path());
}

Task<DataSnapshot> DatabaseReference::GetValueAsync() const {
    return Run<DataSnapshot>(
        [](Database& db, const std::string& path) { return db.GetValueAsync(path); });
}

Task<void> DatabaseReference::SetValueAsync(const std::string& text) const {
    // Capturing by reference works because Run calls the lambda before it returns.
    return Run<void>(
        [&](Database& db, const std::string& path) { return db.SetValueAsync(path, text); });
}

Task<void> DatabaseReference::SetRawJsonValueAsync(const std::string& json) const {
    return Run<void>(
        [&](Database& db, const std::string& path) { return db.SetRawJsonValueAsync(path, json); });
}

Task<void> DatabaseReference::RemoveValueAsync() const {
    return Run<void>(
        [](Database& db, const std::string& path) { return db.RemoveValueAsync(path); });
}

}  // namespace backend

/*
 * Serves database calls from the JSON tree held by the scripted services. Every call becomes a
 * request, and access rules and the tree are consulted only when it is completed from the model,
 * so the result depends on who is signed in and what is stored at that moment. A read can instead
 * be answered with JSON text chosen by the test, which bypasses both. The three kinds of write
 * share one path and differ in how their body becomes a value.
 */
#include "tests/support/backend/scripted_database.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/backend/service_exception.h"
#include "protocol/database_keys.h"
#include "tests/support/backend/scripted_services.h"

namespace testing_support {
namespace {

// As the service answers a request the rules refuse.
void CheckAccess(ScriptedServices& services, protocol::AccessRules& rules, const std::string& path,
                 protocol::Access access) {
    // A path that cannot be split is refused like a forbidden one; the rules see keys only after a
    // successful split.
    std::vector<std::string> keys;
    if (!protocol::SplitPath(path, keys) ||
        !rules.MayUseTree(keys, services.SignedInUid(), access)) {
        throw backend::ServiceException(401, "Permission denied");
    }
}

// "albums/a1/name" gives "name", a path without a slash is returned whole, and the root "" stays
// "".
std::string LastKey(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

backend::Task<backend::DataSnapshot> ScriptedDatabase::GetValueAsync(const std::string& path) {
    auto services = _services.lock();
    if (!services) return backend::CanceledTask<backend::DataSnapshot>();
    auto* raw = services.get();
    return services->Submit<backend::DataSnapshot>(
        {RequestKind::DatabaseGet, path, ""},
        [raw, path] {
            CheckAccess(*raw, raw->_accessRules, path, protocol::Access::Read);
            return backend::DataSnapshot::FromValue(LastKey(path), raw->_tree.Get(path));
        },
        [path](const std::string& json) {
            // With exceptions switched off, bad text yields a discarded value, which is reported
            // as a test failure instead of a thrown parse error.
            auto value = nlohmann::json::parse(json, nullptr, false);
            if (value.is_discarded()) ADD_FAILURE() << "not a JSON value: " << json;
            return backend::DataSnapshot::FromValue(LastKey(path), std::move(value));
        });
}

backend::Task<void> ScriptedDatabase::SetValueAsync(const std::string& path,
                                                    const std::string& text) {
    return Write(RequestKind::DatabaseSet, path, text);
}

backend::Task<void> ScriptedDatabase::SetRawJsonValueAsync(const std::string& path,
                                                           const std::string& json) {
    return Write(RequestKind::DatabaseSetRawJson, path, json);
}

backend::Task<void> ScriptedDatabase::RemoveValueAsync(const std::string& path) {
    return Write(RequestKind::DatabaseRemove, path, "");
}

backend::Task<void> ScriptedDatabase::Write(RequestKind kind, const std::string& path,
                                            const std::string& body) {
    auto services = _services.lock();
    if (!services) return backend::CanceledTask<void>();
    auto* raw = services.get();
    return services->Submit<void>({kind, path, body}, [raw, kind, path, body] {
        // Checked before the body is parsed, so a forbidden write of malformed JSON fails with
        // 401, not 400. Either failure leaves the tree untouched.
        CheckAccess(*raw, raw->_accessRules, path, protocol::Access::Write);
        // Stays null for DatabaseRemove, which makes a removal a write of null at the path.
        nlohmann::json value;
        if (kind == RequestKind::DatabaseSet) {
            // Stored as a JSON string without parsing: the text 12 becomes "12", whereas
            // DatabaseSetRawJson would store the number 12.
            value = body;
        } else if (kind == RequestKind::DatabaseSetRawJson) {
            value = nlohmann::json::parse(body, nullptr, false);
            if (value.is_discarded()) {
                throw backend::ServiceException(
                    400, "Invalid data; couldn't parse JSON object, array, or value.");
            }
        }
        raw->_tree.Set(path, std::move(value));
        return std::monostate{};
    });
}

}  // namespace testing_support

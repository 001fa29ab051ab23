/*
 * Reads typed members from JSON and writes JSON as compact text. The getters look a key up through
 * Member and then test its type, so no conversion is tried on a mismatch: 1 is not a bool.
 */
#include "server/json_fields.h"

namespace server {
namespace {

// An array, a string or null has no members and gives null. The pointer refers into `object` and
// is valid only while that stays unchanged.
const nlohmann::json* Member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

}  // namespace

std::optional<std::string> GetString(const nlohmann::json& object, std::string_view key) {
    const auto* member = Member(object, key);
    if (!member || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

std::optional<bool> GetBool(const nlohmann::json& object, std::string_view key) {
    const auto* member = Member(object, key);
    if (!member || !member->is_boolean()) return std::nullopt;
    return member->get<bool>();
}

const nlohmann::json* GetObject(const nlohmann::json& object, std::string_view key) {
    const auto* member = Member(object, key);
    return member && member->is_object() ? member : nullptr;
}

std::string DumpJson(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string DumpJson(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace server

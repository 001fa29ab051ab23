#include "server/json_fields.h"

namespace server {
namespace {

const nlohmann::json* Member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

}  // namespace

nlohmann::json ParseJson(std::string_view text) {
    bool tooDeep = false;
    // The parser itself keeps its nesting on the heap; only what it builds must stay shallow.
    auto value = nlohmann::json::parse(
        text,
        [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            bool opens = event == nlohmann::json::parse_event_t::object_start ||
                         event == nlohmann::json::parse_event_t::array_start;
            if (opens && depth >= kMaxJsonDepth) tooDeep = true;
            return !tooDeep;
        },
        false);
    return tooDeep ? nlohmann::json(nlohmann::json::value_t::discarded) : value;
}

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

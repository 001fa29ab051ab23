#pragma once
// Reads of request fields that never throw: a missing or mistyped field reads as
// absent, so the caller answers with the protocol's error instead of crashing.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/outside_json.h"

namespace server {

using protocol::ParseJson;

std::optional<std::string> GetString(const nlohmann::json& object, std::string_view key);
std::optional<bool> GetBool(const nlohmann::json& object, std::string_view key);
// The member when it is an object, else null.
const nlohmann::json* GetObject(const nlohmann::json& object, std::string_view key);

// Serialises without throwing: invalid UTF-8 (which only our own texts could hold)
// becomes U+FFFD.
std::string DumpJson(const nlohmann::json& value);
std::string DumpJson(const nlohmann::ordered_json& value);

}  // namespace server

#pragma once
// JSON that others send: records, push data, answers, request bodies.
#include <nlohmann/json.hpp>
#include <string_view>

namespace protocol {

// Outside JSON nested deeper than this is refused while it is parsed: our data
// needs far less, and copying, comparing or dumping a value recurses once per
// level, so a body of brackets would overflow the stack.
inline constexpr int kMaxJsonDepth = 32;

// Parses outside JSON; discarded when malformed or nested past kMaxJsonDepth.
nlohmann::json ParseJson(std::string_view text);

}  // namespace protocol

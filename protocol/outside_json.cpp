#include "protocol/outside_json.h"

namespace protocol {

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

}  // namespace protocol

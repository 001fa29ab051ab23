/*
 * Follows a path's keys through one JSON object. Get copies the node it reaches, while Set creates
 * missing parents, assigns the value and then prunes the whole tree.
 */
#include "tests/support/backend/scripted_tree.h"

#include <string>
#include <vector>

#include "protocol/database_keys.h"

namespace testing_support {
namespace {

std::vector<std::string> Keys(std::string_view path) {
    std::vector<std::string> keys;
    protocol::SplitPath(path, keys);
    return keys;
}

// Drops nulls and empty objects below `value`; true when nothing is left.
bool Prune(nlohmann::json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            // Children are pruned first, so a parent they leave empty goes too: {"a":{"b":null}}
            // ends as {}.
            it = Prune(*it) ? value.erase(it) : std::next(it);
        }
        return value.empty();
    }
    return value.is_null();
}

}  // namespace

nlohmann::json ScriptedTree::Get(std::string_view path) const {
    const nlohmann::json* node = &_root;
    for (const auto& key : Keys(path)) {
        if (!node->is_object() || !node->contains(key)) return nullptr;
        node = &(*node)[key];
    }
    // Set prunes every other empty object, so this is the empty root, which reads as null.
    return node->is_object() && node->empty() ? nlohmann::json() : *node;
}

void ScriptedTree::Set(std::string_view path, nlohmann::json value) {
    auto keys = Keys(path);
    nlohmann::json* node = &_root;
    for (const auto& key : keys) {
        // A plain value in the way gives place to an object: setting "a/b" over {"a":5} loses the
        // 5.
        if (!node->is_object()) *node = nlohmann::json::object();
        node = &(*node)[key];
    }
    *node = std::move(value);
    Prune(_root);
    if (!_root.is_object()) _root = nlohmann::json::object();
}

}  // namespace testing_support

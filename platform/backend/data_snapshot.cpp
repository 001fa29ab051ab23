/*
 * Wraps one parsed JSON tree so that a node and its descendants can be read without copying the
 * data. Each snapshot pairs a shared pointer to the root with a raw pointer into that tree; the
 * tree is const, so the raw pointers stay valid while a snapshot holds the root. The constructor
 * turns absent, null and empty-object nodes into a null pointer, and the readers test just that
 * pointer.
 */
#include "platform/backend/data_snapshot.h"
#include "protocol/outside_json.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "platform/engine/number_format.h"
#include "protocol/database_keys.h"

namespace backend {
namespace {

// Empty objects and nulls are not stored: they read as missing.
bool IsPresent(const nlohmann::json* node) {
    // An empty list still counts as present; only the node itself is looked at, not what its
    // children hold.
    return node && !node->is_null() && !(node->is_object() && node->empty());
}

// Finds one direct child, or null when the node is missing, is a scalar or lacks the key. A child
// found may itself be JSON null; the constructor sorts that out.
const nlohmann::json* ChildOf(const nlohmann::json* node, const std::string& key) {
    if (!IsPresent(node)) return nullptr;
    if (node->is_object()) {
        auto it = node->find(key);
        return it == node->end() ? nullptr : &*it;
    }
    if (node->is_array()) {
        // A list is what an object with keys 0..n-1 comes back as.
        if (key.empty() || key.size() > 9 ||
            !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            (key.size() > 1 && key.front() == '0')) {
            // Only the canonical spelling of an index matches: "7" does, "07" and "-1" do not. The
            // limit of nine digits also keeps stoul from overflowing.
            return nullptr;
        }
        std::size_t index = std::stoul(key);
        return index < node->size() ? &(*node)[index] : nullptr;
    }
    return nullptr;
}

}  // namespace

DataSnapshot::DataSnapshot(std::string key, std::shared_ptr<const nlohmann::json> root,
                           const nlohmann::json* node)
    : _key(std::move(key)), _root(std::move(root)), _node(IsPresent(node) ? node : nullptr) {}

DataSnapshot DataSnapshot::FromJson(std::string key, std::string_view jsonText) {
    auto value = protocol::ParseJson(jsonText);
    // ParseJson reports bad text through a discarded value, which must not get into a snapshot.
    if (value.is_discarded()) throw std::invalid_argument("not a JSON value");
    return FromValue(std::move(key), std::move(value));
}

DataSnapshot DataSnapshot::FromValue(std::string key, nlohmann::json value) {
    auto root = std::make_shared<const nlohmann::json>(std::move(value));
    // Taken before root is moved from; moving the shared pointer does not move the JSON value, so
    // the address stays good.
    const nlohmann::json* node = root.get();
    return {std::move(key), std::move(root), node};
}

bool DataSnapshot::Exists() const {
    return _node != nullptr;
}

std::vector<DataSnapshot> DataSnapshot::Children() const {
    std::vector<DataSnapshot> children;
    if (!_node) return children;
    if (_node->is_object()) {
        for (auto it = _node->begin(); it != _node->end(); ++it) {
            if (IsPresent(&*it)) children.push_back({it.key(), _root, &*it});
        }
    } else if (_node->is_array()) {
        for (std::size_t i = 0; i < _node->size(); ++i) {
            if (IsPresent(&(*_node)[i]))
                children.push_back({std::to_string(i), _root, &(*_node)[i]});
        }
    }
    // The JSON object's own order does not count here: keys "10", "9" and "a" come out as 9, 10,
    // a.
    std::stable_sort(children.begin(), children.end(),
                     [](const DataSnapshot& a, const DataSnapshot& b) {
                         return protocol::KeyLess(a._key, b._key);
                     });
    return children;
}

// Counts by the same presence test as Children, so the two agree, but builds no snapshots.
std::size_t DataSnapshot::ChildrenCount() const {
    if (!_node || !(_node->is_object() || _node->is_array())) return 0;
    return static_cast<std::size_t>(
        std::count_if(_node->begin(), _node->end(), [](const auto& v) { return IsPresent(&v); }));
}

DataSnapshot DataSnapshot::Child(std::string_view path) const {
    std::vector<std::string> keys;
    if (!protocol::SplitPath(path, keys) || keys.empty()) {
        // A path that cannot be split, or that holds no keys, gives a missing snapshot and not
        // this node.
        return {keys.empty() ? std::string(path) : keys.back(), _root, nullptr};
    }
    const nlohmann::json* node = _node;
    // A missing step needs no early exit, since ChildOf passes null on through the remaining keys.
    for (const auto& key : keys) node = ChildOf(node, key);
    return {keys.back(), _root, node};
}

std::string DataSnapshot::ValueText() const {
    if (!_node) return "";
    switch (_node->type()) {
        case nlohmann::json::value_t::string:
            return _node->get<std::string>();
        case nlohmann::json::value_t::number_integer:
            return std::to_string(_node->get<std::int64_t>());
        // Signed and unsigned are read apart so that values above the signed 64-bit maximum keep
        // their digits.
        case nlohmann::json::value_t::number_unsigned:
            return std::to_string(_node->get<std::uint64_t>());
        case nlohmann::json::value_t::number_float:
            return engine::NumberFormat::ToText(_node->get<double>());
        case nlohmann::json::value_t::boolean:
            return _node->get<bool>() ? "true" : "false";
        default:
            return _node->dump();
    }
}

// Unlike ValueText, this keeps a string's quotes and escapes and does not use the device's number
// format.
std::string DataSnapshot::GetRawJsonValue() const {
    return _node ? _node->dump() : "null";
}

}  // namespace backend

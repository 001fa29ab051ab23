#pragma once
// One read of a node of the JSON tree: immutable, cheap to copy (children
// share the read's data).
#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

class DataSnapshot {
  public:
    // A node read from `jsonText` (a JSON value; null for a missing node).
    // Throws std::invalid_argument on bad JSON: it is for tests and clients.
    static DataSnapshot FromJson(std::string key, std::string_view jsonText);
    static DataSnapshot FromValue(std::string key, nlohmann::json value);

    bool Exists() const;
    // The node's last key; "" for the root.
    const std::string& Key() const { return _key; }

    // Children in the tree's key order: keys that read as 32-bit integers
    // first, by number, then the others by bytes.
    std::vector<DataSnapshot> Children() const;
    std::size_t ChildrenCount() const;
    bool HasChildren() const { return ChildrenCount() > 0; }

    // By a key or a "/"-path below this node; a missing one does not exist.
    DataSnapshot Child(std::string_view path) const;
    bool HasChild(std::string_view path) const { return Child(path).Exists(); }

    // The value as text: a text as it is, a number in the device's number
    // format, true/false, an object or list as JSON; "" for a missing node.
    std::string ValueText() const;
    // The value as JSON text; "null" for a missing node.
    std::string GetRawJsonValue() const;

  private:
    DataSnapshot(std::string key, std::shared_ptr<const nlohmann::json> root,
                 const nlohmann::json* node);

    std::string _key;
    std::shared_ptr<const nlohmann::json> _root;  // keeps _node alive
    const nlohmann::json* _node;                  // null: missing
};

}  // namespace backend

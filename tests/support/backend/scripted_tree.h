#pragma once
// The JSON tree of the scripted backend, stored the way the service stores it:
// nulls and empty objects are not kept, and a node whose last child goes
// disappears.
#include <nlohmann/json.hpp>
#include <string_view>

namespace testing_support {

class ScriptedTree {
  public:
    // Null for a missing node. The path must be valid (protocol::SplitPath).
    nlohmann::json Get(std::string_view path) const;
    void Set(std::string_view path, nlohmann::json value);
    void Remove(std::string_view path) { Set(path, nullptr); }

  private:
    nlohmann::json _root = nlohmann::json::object();
};

}  // namespace testing_support

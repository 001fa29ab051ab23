#pragma once
// Component types that bundles may name, each with how to add it to an
// object from its settings. Names are the one place strings pick C++ types:
// resolved when a bundle is built into the scene. The engine registers its
// own (Animator, TextMesh, RawImage, Button, AudioSource); modules add theirs.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/object.h"

namespace engine {

class ComponentRegistry {
  public:
    using Factory = std::function<void(Object& object, const nlohmann::json& settings)>;

    static void Register(const std::string& type, Factory factory);
    static bool IsRegistered(const std::string& type);
    // False when no factory has that name.
    static bool Add(const std::string& type, Object& object, const nlohmann::json& settings);
};

}  // namespace engine

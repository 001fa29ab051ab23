#pragma once
// What an asset bundle holds of an object: its name, place, drawing and
// components, and its children, ready to be built into the scene by
// Instantiate. Built objects own copies: changing one changes no other.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/mesh.h"

namespace engine {

struct ObjectTemplate {
    struct Drawing {
        Mesh mesh;
        Material material;
    };
    // A component by its registered type name, with its settings.
    struct ComponentSpec {
        std::string type;
        nlohmann::json settings;
    };

    std::string name;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    bool active = true;
    std::optional<Drawing> drawing;
    std::vector<ComponentSpec> components;
    std::vector<ObjectTemplate> children;
};

// Builds a copy under `parent` (the scene's root when null), inactive while
// it is made so that every component finds the others when it wakes. A
// component type nobody registered is logged and left out.
Object* Instantiate(const ObjectTemplate& object, Scene& scene, Object* parent = nullptr);

}  // namespace engine

/*
 * Keeps a single map from type name to factory and builds components from it: Register fills the
 * map, and Add looks a name up and runs its factory on the object. The built-in factories add the
 * component first and then set it up from the JSON, where a missing field falls back to a default.
 */
#include "platform/engine/bundles/component_registry.h"

#include <glm/vec4.hpp>
#include <map>

#include "platform/engine/animation/animator.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/render/text_mesh.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/raw_image.h"

namespace engine {
namespace {

// A state without transitions counts as one with an empty list, so the loop simply does not run.
Animator::State ReadState(const nlohmann::json& state) {
    Animator::State result{state.value("name", ""), state.value("duration", 0.0f), {}};
    for (const auto& t : state.value("transitions", nlohmann::json::array())) {
        result.transitions.push_back({t.value("to", ""), t.value("trigger", "")});
    }
    return result;
}

// The map is a local static, so the built-in types are in place at the first call, even when a
// module registers its own during static initialisation, before main.
std::map<std::string, ComponentRegistry::Factory>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory> factories = {
        {"Animator",
         [](Object& object, const nlohmann::json& settings) {
             auto* animator = object.AddComponent<Animator>();
             for (const auto& state : settings.value("states", nlohmann::json::array())) {
                 animator->AddState(ReadState(state));
             }
         }},
        {"TextMesh",
         [](Object& object, const nlohmann::json& settings) {
             auto* text = object.AddComponent<TextMesh>();
             text->SetText(settings.value("text", ""));
             text->SetSize(settings.value("size", 0.1f));
             text->SetMaxWidth(settings.value("maxWidth", 0.0f));
         }},
        {"RawImage",
         [](Object& object, const nlohmann::json&) { object.AddComponent<RawImage>(); }},
        {"Button", [](Object& object, const nlohmann::json&) { object.AddComponent<Button>(); }},
        {"AudioSource",
         [](Object& object, const nlohmann::json& settings) {
             object.AddComponent<AudioSource>()->playOnAwake = settings.value("playOnAwake", false);
         }},
    };
    return factories;
}

}  // namespace

void ComponentRegistry::Register(const std::string& type, Factory factory) {
    // A name registered twice keeps the later factory, which also lets a module replace a built-in
    // one.
    Factories()[type] = std::move(factory);
}

bool ComponentRegistry::IsRegistered(const std::string& type) {
    return Factories().contains(type);
}

bool ComponentRegistry::Add(const std::string& type, Object& object,
                            const nlohmann::json& settings) {
    const auto it = Factories().find(type);
    if (it == Factories().end()) return false;
    it->second(object, settings);
    return true;
}

}  // namespace engine

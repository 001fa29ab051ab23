/*
 * Builds a template tree into live objects by recursion: each object is created and placed, then
 * come its children, its renderer and its listed components. The root stays inactive throughout
 * and is switched on last, so the order of these steps decides what a component finds when it
 * wakes.
 */
#include "platform/engine/bundles/object_template.h"

#include "platform/engine/bundles/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/scene.h"

namespace engine {
namespace {

Object* Build(const ObjectTemplate& node, Scene& scene, Object* parent, bool isRoot) {
    Object* object = parent ? parent->CreateChild(node.name) : scene.CreateObject(node.name);
    // The copy wakes at once, when its root is switched on: children are
    // built before their parent's components, which look for them.
    if (isRoot) object->SetActive(false);
    Transform* transform = object->GetTransform();
    transform->SetLocalPosition(node.position);
    transform->SetLocalRotation(node.rotation);
    transform->SetLocalScale(node.scale);
    for (const auto& child : node.children) Build(child, scene, object, false);
    if (node.drawing) {
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetMesh(node.drawing->mesh);
        // Each object gets its own clone, so recolouring one copy leaves the template and the
        // other copies as they are.
        renderer->SetMaterial(node.drawing->material.Clone());
    }
    for (const auto& component : node.components) {
        if (!ComponentRegistry::Add(component.type, *object, component.settings)) {
            Debug::LogError("Instantiate: no component type " + component.type + " on " +
                            node.name);
        }
    }
    // The root was switched off above, so it needs this call even when the template is active; a
    // child needs it only to be switched off.
    if (isRoot || !node.active) object->SetActive(node.active);
    return object;
}

}  // namespace

Object* Instantiate(const ObjectTemplate& object, Scene& scene, Object* parent) {
    return Build(object, scene, parent, true);
}

}  // namespace engine

/*
 * Manages an object's components, its active state and its place in the hierarchy. The transform
 * is the first component and also links the object to its parent and children, so activity checks
 * and subtree walks go through it. State changes are made before behaviours are refreshed, so
 * callbacks see the new state. Destroy only marks through the scene; the memory goes later.
 */
#include "platform/engine/object.h"

#include <algorithm>

#include "platform/engine/behaviour.h"
#include "platform/engine/scene.h"

namespace engine {
namespace detail {
namespace {
// The object whose component is being constructed on this thread. Each ComponentConstruction saves
// and restores it, so a constructor that adds another component gets its own object back
// afterwards.
thread_local Object* constructing = nullptr;
}

ComponentConstruction::ComponentConstruction(Object* object) : _previous(constructing) {
    constructing = object;
}
ComponentConstruction::~ComponentConstruction() {
    constructing = _previous;
}
Object* ComponentConstruction::Current() {
    return constructing;
}
}  // namespace detail

Object::Object(Scene& scene, std::string name) : _name(std::move(name)), _scene(&scene) {
    auto transform = Construct<Transform>();
    transform->_cloner = &detail::CloneAs<Transform>;
    _transform = transform.get();
    _components.push_back(std::move(transform));
}

Object::~Object() {
    // Last added first; the transform goes last, so components can use it to the end.
    while (!_components.empty()) _components.pop_back();
}

bool Object::ActiveInHierarchy() const {
    for (const Transform* t = _transform; t; t = t->Parent()) {
        if (!t->GetObject()->_activeSelf) return false;
    }
    return true;
}

void Object::SetActive(bool active) {
    // Setting the same value again causes no refresh and no notice to the parent.
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshSubtree();
    if (Transform* parent = _transform->Parent()) parent->NotifyChildrenChanged();
}

void Object::SetLayer(int layer) {
    _layer = std::clamp(layer, 0, 31);
}

void Object::RefreshSubtree() {
    std::vector<Object*> objects;
    // The list is complete before any callback runs, so callbacks that change children do not
    // disturb the loop. Parents come before their descendants.
    CollectSubtree(objects);
    for (Object* object : objects) {
        // By index: a callback may add components to the object.
        for (std::size_t i = 0; i < object->_components.size(); ++i) {
            if (auto* behaviour = dynamic_cast<Behaviour*>(object->_components[i].get())) {
                behaviour->Refresh();
            }
        }
    }
}

void Object::CollectSubtree(std::vector<Object*>& out) const {
    out.push_back(const_cast<Object*>(this));
    for (int i = 0; i < _transform->ChildCount(); ++i) {
        _transform->GetChild(i)->GetObject()->CollectSubtree(out);
    }
}

void Object::Attach(std::unique_ptr<Component> component) {
    // The raw pointer is taken before ownership moves into the list. The component is stored
    // before Refresh, so callbacks can already find it with GetComponent.
    Component* raw = component.get();
    _components.push_back(std::move(component));
    if (auto* behaviour = dynamic_cast<Behaviour*>(raw)) {
        _scene->Register(behaviour);
        behaviour->Refresh();
    }
}

void Object::ReplaceTransform(std::unique_ptr<Transform> transform, bool keepValues) {
    Transform* old = _transform;
    if (!keepValues) transform->CopyFrom(*old);
    transform->_parent = old->_parent;
    if (old->_parent) {
        for (auto*& sibling : old->_parent->_children) {
            // The new transform takes the old one's slot, which keeps the sibling order.
            if (sibling == old) sibling = transform.get();
        }
    }
    transform->_children = std::move(old->_children);
    for (auto* child : transform->_children) child->_parent = transform.get();
    // Weak references to the old transform read null from here on, before it is destroyed.
    old->_lifetime.Invalidate();
    _transform = transform.get();
    // Destroys the old transform, so everything read from it must come earlier. _transform is set
    // first because the move empties `transform`.
    _components.front() = std::move(transform);
}

std::unique_ptr<Component> Object::Remove(Component* component) {
    for (auto it = _components.begin(); it != _components.end(); ++it) {
        if (it->get() != component) continue;
        // Ownership passes to the caller; dropping the result destroys the component.
        auto removed = std::move(*it);
        _components.erase(it);
        return removed;
    }
    return nullptr;
}

Object* Object::CreateChild(std::string name) {
    return _scene->CreateObject(std::move(name), this);
}

Object* Object::FindChild(std::string_view path) const {
    Transform* found = _transform->Find(path);
    return found ? found->GetObject() : nullptr;
}

bool Object::SendMessage(const std::string& method, const std::string& text) {
    bool received = false;
    // Every behaviour gets the message, even after one received it. The index and fresh size allow
    // a handler to add components.
    for (std::size_t i = 0; i < _components.size(); ++i) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(_components[i].get())) {
            behaviour->DeliverMessage(method, text, received);
        }
    }
    return received;
}

void Destroy(Object* object) {
    if (object) object->GetScene()->MarkForDestroy(object);
}

void Destroy(Component* component) {
    if (component) component->GetObject()->GetScene()->MarkForDestroy(component);
}

}  // namespace engine

#pragma once
// A scene object: a name, a transform, components and children. Objects are
// made by Scene::CreateObject (or CreateChild) and owned by their scene;
// Destroy(object) removes it and everything below it at the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/lifetime_token.h"
#include "platform/engine/transform.h"

namespace engine {

class Behaviour;
class Scene;

namespace detail {
template <typename T>
std::unique_ptr<Component> CloneAs(const Component& source) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return std::make_unique<T>(static_cast<const T&>(source));
    } else {
        return nullptr;
    }
}

// Lets a component's constructor know its object (see Component()).
class ComponentConstruction {
  public:
    explicit ComponentConstruction(Object* object);
    ~ComponentConstruction();
    ComponentConstruction(const ComponentConstruction&) = delete;
    ComponentConstruction& operator=(const ComponentConstruction&) = delete;
    static Object* Current();

  private:
    Object* _previous;
};
}  // namespace detail

class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    Scene* GetScene() const { return _scene; }
    Transform* GetTransform() const { return _transform; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    // Activating wakes and enables the behaviours of this object and of every
    // descendant that becomes active in the hierarchy (Awake, OnEnable per
    // behaviour, parents first); deactivating disables them and stops their routines.
    void SetActive(bool active);

    // One of 32 layers (0 unless set); a camera draws the layers of its culling mask.
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    // Marked by Destroy (of it or an ancestor); still usable until the frame ends.
    bool IsDestroyed() const { return _destroyed; }

    // Constructs T with `args` on this object. A behaviour is woken and
    // enabled at once if the object is active in the hierarchy. A class
    // derived from Transform replaces the object's transform.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    // This object first, then its descendants depth first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    // This object first, then its ancestors.
    template <typename T>
    T* GetComponentInParent() const;

    Object* CreateChild(std::string name);
    // A descendant by name or path ("Panel/Title"), inactive ones included.
    Object* FindChild(std::string_view path) const;

    // Calls the handlers that this object's behaviours registered for
    // `method`, at once. Returns whether any handler received it.
    bool SendMessage(const std::string& method, const std::string& text);

    const LifetimeToken& Lifetime() const { return _lifetime; }

  private:
    friend class Scene;
    friend class Transform;
    friend Object* Instantiate(const Object& original, Object* parent);
    Object(Scene& scene, std::string name);

    void Attach(std::unique_ptr<Component> component);
    // Takes over the hierarchy; the values too unless `keepValues` (a copy brings its own).
    void ReplaceTransform(std::unique_ptr<Transform> transform, bool keepValues = false);
    void RefreshSubtree();
    void CollectSubtree(std::vector<Object*>& out) const;
    std::unique_ptr<Component> Remove(Component* component);

    template <typename T, typename... Args>
    std::unique_ptr<T> Construct(Args&&... args) {
        detail::ComponentConstruction construction(this);
        return std::make_unique<T>(std::forward<Args>(args)...);
    }

    std::string _name;
    Scene* _scene;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;  // the transform first
    bool _activeSelf = true;
    int _layer = 0;
    bool _destroyed = false;
    bool _doomed = false;
    LifetimeToken _lifetime;
};

// Marks for destruction at the end of the frame (or of the next frame, when
// called outside one). Null is ignored; a transform cannot be destroyed alone.
void Destroy(Object* object);
void Destroy(Component* component);

template <typename T, typename... Args>
T* Object::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>,
                  "AddComponent<T> needs a class derived from engine::Component");
    if constexpr (std::is_base_of_v<Transform, T>) {
        if (auto* existing = dynamic_cast<T*>(_transform)) return existing;
        auto component = Construct<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        raw->_cloner = &detail::CloneAs<T>;
        ReplaceTransform(std::move(component));
        return raw;
    } else {
        auto component = Construct<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        raw->_cloner = &detail::CloneAs<T>;
        Attach(std::move(component));
        return raw;
    }
}

template <typename T>
T* Object::GetComponent() const {
    for (const auto& component : _components) {
        if (auto* found = dynamic_cast<T*>(component.get())) return found;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : _components) {
        if (auto* match = dynamic_cast<T*>(component.get())) found.push_back(match);
    }
    return found;
}

template <typename T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* found = GetComponent<T>()) return found;
    for (int i = 0; i < _transform->ChildCount(); ++i) {
        if (auto* found =
                _transform->GetChild(i)->GetObject()->GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <typename T>
T* Object::GetComponentInParent() const {
    for (const Transform* t = _transform; t; t = t->Parent()) {
        if (auto* found = t->GetObject()->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return _object->GetComponent<T>();
}

}  // namespace engine

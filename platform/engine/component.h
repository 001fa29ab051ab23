#pragma once
// A part of an object. Components are made only by Object::AddComponent<T>()
// (the object they belong to is known in their constructor already) and owned
// by that object; Destroy(component) removes one at the end of the frame.
#include <memory>
#include <string>

#include "platform/engine/lifetime_token.h"

namespace engine {

class Object;
class Transform;
Object* Instantiate(const Object& original, Object* parent);

class Component {
  public:
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    Object* GetObject() const { return _object; }
    Transform* GetTransform() const;
    const std::string& Name() const;  // the object's name

    template <typename T>
    T* GetComponent() const;

    // Marked by Destroy (of this component or of its object); still usable until the frame ends.
    bool IsDestroyed() const;

    const LifetimeToken& Lifetime() const { return _lifetime; }

  protected:
    Component();
    // For Instantiate: the copy belongs to the object being made, with a
    // lifetime of its own.
    Component(const Component& other);

  private:
    friend class Object;
    friend class Scene;
    friend Object* Instantiate(const Object& original, Object* parent);
    // Copies a component of the type it was added as; null for a type that cannot be copied.
    using Cloner = std::unique_ptr<Component> (*)(const Component&);
    Object* _object;
    Cloner _cloner = nullptr;
    bool _destroyed = false;  // Destroy was asked for this component
    bool _doomed = false;     // taken by the destruction stage; freed at its end
    LifetimeToken _lifetime;
};

}  // namespace engine

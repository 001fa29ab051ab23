#pragma once
// A part of an object. Components are made only by Object::AddComponent<T>()
// (the object they belong to is known in their constructor already) and owned
// by that object; Destroy(component) removes one at the end of the frame.
#include <string>

#include "platform/engine/lifetime_token.h"

namespace engine {

class Object;
class Transform;

class Component {
  public:
    Component(const Component&) = delete;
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

  private:
    friend class Object;
    friend class Scene;
    Object* _object;
    bool _destroyed = false;  // Destroy was asked for this component
    bool _doomed = false;     // taken by the destruction stage; freed at its end
    LifetimeToken _lifetime;
};

}  // namespace engine

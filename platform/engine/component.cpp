/*
 * Ties a component to the object it is being added to: the constructor takes that object from
 * ComponentConstruction and aborts when there is none.
 */
#include "platform/engine/component.h"

#include <cstdio>
#include <cstdlib>

#include "platform/engine/object.h"

namespace engine {

Component::Component() : _object(detail::ComponentConstruction::Current()) {
    if (!_object) {
        std::fprintf(stderr,
                     "engine: components are made with Object::AddComponent<T>(), not directly\n");
        std::abort();
    }
}

// Delegating to the default constructor gives the copy the object now being built and fresh flags,
// not those of the original. The cloner is carried over so that a copy can itself be copied.
Component::Component(const Component& other) : Component() {
    _cloner = other._cloner;
}

Component::~Component() = default;

Transform* Component::GetTransform() const {
    return _object->GetTransform();
}
const std::string& Component::Name() const {
    return _object->Name();
}
bool Component::IsDestroyed() const {
    return _destroyed || _object->IsDestroyed();
}

}  // namespace engine

#pragma once
// A copy of a template object and everything below it (a book's page, a
// plane's grid), at the scene's root or under `parent`, with the original's
// names, layers, active states and local transforms.
//
// Each component is copied with its copy constructor; a component whose type
// cannot be copied (it owns events or resources of its own) is left out with
// an error naming it. Weak references held by the copies that point into the
// template are pointed at the matching copies; references to anything else
// are kept. Behaviours of the copy get Awake and OnEnable when it is active,
// parents first, after the whole copy exists, and Start at the next Start
// stage, as new objects do.
#include "platform/engine/object.h"

namespace engine {

Object* Instantiate(const Object& original, Object* parent = nullptr);

}  // namespace engine

/*
 * Finds the session, makes the trackables parent on demand and maps session poses into the scene.
 */
#include "platform/ar/ar_session_origin.h"

#include "platform/ar/ar_session.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/transform.h"

namespace ar {

ARSession* ARSessionOrigin::Session() {
    // Searches again whenever no live session is cached, so one made later is picked up.
    if (!_session.IsAlive()) _session = GetObject()->GetScene()->FindObjectOfType<ARSession>(true);
    return _session.Lock();
}

engine::Object* ARSessionOrigin::TrackablesParent() {
    if (!_trackables.IsAlive()) _trackables = GetObject()->CreateChild("Trackables");
    return _trackables.Lock();
}

Pose ARSessionOrigin::SessionToScene(const Pose& pose) const {
    const engine::Transform* origin = GetTransform();
    // Only position and rotation are used; the origin's scale is ignored.
    return Pose{origin->Position(), origin->Rotation()}.Compose(pose);
}

}  // namespace ar

#pragma once
// A touch-driven orbit camera for looking at an object from all sides: one
// finger turns around the target, two fingers pinch the distance, and the
// secondary mouse button pans. Motion is smoothed towards the wanted rotation
// and distance. Positive pitch looks down on the target, positive yaw turns
// the view to the right.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/behaviour.h"
#include "platform/engine/transform.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class RotTest : public engine::Behaviour {
  public:
    engine::WeakRef<engine::Transform> target;
    glm::vec3 targetOffset{0.0f};
    float distance = 5.0f;
    float maxDistance = 20.0f;
    float minDistance = 0.6f;
    float xSpeed = 5.0f;
    float ySpeed = 5.0f;
    int yMinLimit = -80;
    int yMaxLimit = 80;
    float zoomRate = 10.0f;
    float zoomDampening = 5.0f;

    float Yaw() const { return xDeg; }
    float Pitch() const { return yDeg; }
    float CurrentDistance() const { return currentDistance; }
    float DesiredDistance() const { return desiredDistance; }

  protected:
    void OnEnable() override;
    void LateUpdate() override;

  private:
    void Init();
    void Pinch();
    void Turn();
    void Pan();

    float xDeg = 0.0f;
    float yDeg = 0.0f;
    float currentDistance = 0.0f;
    float desiredDistance = 0.0f;
    glm::quat currentRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat desiredRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 position{0.0f};
    glm::vec2 FirstPosition{0.0f};
    glm::vec2 SecondPosition{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec3 lastOffset{0.0f};
};

}  // namespace quillora

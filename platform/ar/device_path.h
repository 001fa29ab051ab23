#pragma once
// A scripted walk of the simulated device: steps one after another, each
// moving the eye and what it looks at over some seconds (eased), holding, or
// losing tracking for a while. After the last step the device stays put.
//
//     DevicePath path;
//     path.LookAt(eye, wall, 0).Hold(0.3f).LookAt(eye, table, 0.5f).LoseTracking(1.0f);
#include <functional>
#include <vector>

#include "platform/ar/pose.h"
#include "platform/engine/clock.h"

namespace ar {

class SimulatedRoom;

class DevicePath {
  public:
    struct Sample {
        Pose pose;
        bool tracking = true;
    };

    // Turns and moves to `eye` looking at `target` over `seconds` (0: at once).
    DevicePath& LookAt(glm::vec3 eye, glm::vec3 target, float seconds);
    // Walks `degrees` around `centre` (counter-clockwise seen from above) at
    // the current distance and eye height, looking at it.
    DevicePath& Orbit(glm::vec3 centre, float degrees, float seconds);
    DevicePath& Hold(float seconds);
    // The device keeps its pose but reports no tracking for `seconds`.
    DevicePath& LoseTracking(float seconds);

    // In ticks, so that steps meet exactly at frame boundaries.
    engine::Ticks Duration() const;
    Sample At(engine::Ticks elapsed) const;

    // "Look down at the table": standing a step from the table, turning from
    // the wall behind it down to the table's middle, then holding.
    static DevicePath LookDownAtTable(const SimulatedRoom& room);
    // "Walk around it": the same look, then a full circle around the table.
    static DevicePath WalkAroundTable(const SimulatedRoom& room);

  private:
    struct View {
        glm::vec3 eye;
        glm::vec3 target;
    };
    struct Step {
        engine::Ticks duration;
        bool tracking;
        std::function<View(float progress)> view;  // progress 0..1, eased
    };

    View End() const;

    View _start{{0.0f, 1.5f, 1.5f}, {0.0f, 1.5f, 0.0f}};
    std::vector<Step> _steps;
};

}  // namespace ar

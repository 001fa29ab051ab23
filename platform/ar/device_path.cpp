/*
 * Builds a walk as a list of timed view functions and plays it back for a given elapsed time. Each
 * builder call captures End(), the last step's final view, so the order of calls matters. At()
 * finds the running step, eases its progress and turns the view into a pose; it changes nothing,
 * so times may be asked for in any order.
 */
#include "platform/ar/device_path.h"

#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/ar/simulated_room.h"
#include "platform/engine/time.h"

namespace ar {
namespace {

// People start and stop turning smoothly.
float Ease(float t) {
    // Flat at both ends: 0.25 gives about 0.16, 0.5 gives 0.5.
    return t * t * (3.0f - 2.0f * t);
}

constexpr float kEyeHeight = 1.45f;

}  // namespace

DevicePath& DevicePath::LookAt(glm::vec3 eye, glm::vec3 target, float seconds) {
    View from = End();
    View to{eye, target};
    _steps.push_back(
        {engine::Time::SecondsToTicks(seconds), true, [from, to](float t) {
             return View{glm::mix(from.eye, to.eye, t), glm::mix(from.target, to.target, t)};
         }});
    return *this;
}

DevicePath& DevicePath::Orbit(glm::vec3 centre, float degrees, float seconds) {
    View from = End();
    // Only X and Z are turned, which keeps distance and height: after 90 degrees an offset of (0,
    // 0, 1.3) is (1.3, 0, 0). The target becomes the centre at once, so look there first to avoid
    // a jump.
    glm::vec3 offset = from.eye - centre;
    _steps.push_back(
        {engine::Time::SecondsToTicks(seconds), true, [from, offset, centre, degrees](float t) {
             float angle = glm::radians(degrees * t);
             float c = std::cos(angle);
             float s = std::sin(angle);
             glm::vec3 turned{c * offset.x + s * offset.z, offset.y, -s * offset.x + c * offset.z};
             return View{centre + turned, centre};
         }});
    return *this;
}

DevicePath& DevicePath::Hold(float seconds) {
    View still = End();
    _steps.push_back(
        {engine::Time::SecondsToTicks(seconds), true, [still](float) { return still; }});
    return *this;
}

DevicePath& DevicePath::LoseTracking(float seconds) {
    View still = End();
    _steps.push_back(
        {engine::Time::SecondsToTicks(seconds), false, [still](float) { return still; }});
    return *this;
}

engine::Ticks DevicePath::Duration() const {
    engine::Ticks total{};
    for (const auto& step : _steps) total += step.duration;
    return total;
}

DevicePath::View DevicePath::End() const {
    return _steps.empty() ? _start : _steps.back().view(1.0f);
}

DevicePath::Sample DevicePath::At(engine::Ticks elapsed) const {
    engine::Ticks stepStart{};
    for (const auto& step : _steps) {
        // The strict comparison passes over a step of zero length, so the division below never
        // sees a zero duration for times from zero on; its final view still seeds the next step.
        if (elapsed < stepStart + step.duration) {
            double progress = static_cast<double>((elapsed - stepStart).count()) /
                              static_cast<double>(step.duration.count());
            View view = step.view(Ease(static_cast<float>(progress)));
            return {Pose::LookAt(view.eye, view.target), step.tracking};
        }
        stepStart += step.duration;
    }
    View last = End();
    // Tracking is reported again after the end, even if the last step was LoseTracking.
    return {Pose::LookAt(last.eye, last.target), true};
}

DevicePath DevicePath::LookDownAtTable(const SimulatedRoom& room) {
    glm::vec3 table = room.TableCentre();
    glm::vec3 eye = table + glm::vec3(0.0f, 0.0f, 1.3f);
    eye.y = kEyeHeight;
    DevicePath path;
    // The zero-second LookAt replaces the default start view. The steps add up to 2.5 seconds, and
    // WalkAroundTable appends 20 more.
    path.LookAt(eye, {table.x, 1.3f, -2.0f}, 0.0f).Hold(0.5f).LookAt(eye, table, 1.0f).Hold(1.0f);
    return path;
}

DevicePath DevicePath::WalkAroundTable(const SimulatedRoom& room) {
    DevicePath path = LookDownAtTable(room);
    path.Orbit(room.TableCentre(), 360.0f, 20.0f);
    return path;
}

}  // namespace ar

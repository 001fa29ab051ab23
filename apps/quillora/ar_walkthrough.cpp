/*
 * Plays a user's first moments on the AR screen against the simulated phone and room. It sets the
 * phone's path, then waits in turn for the plane, for readiness to take taps and for the placed
 * book, sending a single tap in between. The order matters: the tap's screen position comes from
 * the current camera pose and is used at once. Progress is read from the live view and managers,
 * not from assumed timings, except for the settling pauses.
 */
#include "apps/quillora/ar_walkthrough.h"

#include <fmt/format.h>

#include "platform/ar/ar_session.h"
#include "platform/ar/simulated_device.h"
#include "platform/ar/simulated_room.h"
#include "platform/engine/input/input_simulator.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"
#include "quillora/ar/ar_view.h"
#include "quillora/ar/book_controller.h"  // book_manager.h holds it by weak reference
#include "quillora/ar/book_manager.h"
#include "quillora/ar/tracked_plane_controller.h"

namespace quillora {

// The lines after each check use what it tested, so Check must not return when its condition is
// false.
glm::vec2 ScreenPointOfRoom(StepRunner& steps, glm::vec3 roomPoint) {
    auto* session = engine::SceneManager::ActiveScene().FindObjectOfType<ar::ARSession>();
    steps.Check(session != nullptr, "the scene has no AR session");
    const auto point = ar::SimulatedDevice::ScreenProjection().WorldToScreenPoint(
        session->CurrentFrame().devicePose, roomPoint);
    steps.Check(point.has_value(), "that point of the room is not in view");
    return *point;
}

void FindTableAndPlaceBook(StepRunner& steps, PanelShots* shots) {
    auto* view = engine::SceneManager::ActiveScene().FindObjectOfType<ARView>();
    steps.Check(view && view->IsWorking(), "the AR screen is not in use");
    const ar::SimulatedRoom& room = ar::SimulatedDevice::Room();
    ar::SimulatedDevice::SetPath(ar::DevicePath::LookDownAtTable(room));
    const float openedAt = engine::Time::CurrentTime();
    steps.Say("the phone looks down at the table");
    // The pause serves only the screenshot, so a walk without shots skips it.
    if (shots) {
        steps.WaitFor("the camera picture up", [&] {
            return engine::Time::CurrentTime() - openedAt >= StepRunner::kSettleSeconds;
        });
        shots->Take("ARView/Searching");
    }
    steps.WaitFor("the table found", [&] { return view->Stage() == ARView::UIStage::Tap; });
    steps.Say(fmt::format("a plane found after {:.2f} s: \"{}\"",
                          engine::Time::CurrentTime() - openedAt, steps.TextOf("ARView/Tap")));
    steps.WaitFor("taps taken", [] {
        // Looked up afresh on each poll, because the controller may not exist yet.
        auto* planes = TrackedPlaneController::Instance();
        return planes && planes->ReadForRaycast();
    });
    const glm::vec2 point = ScreenPointOfRoom(steps, room.TableCentre());
    steps.Say(fmt::format("tap the table at ({:.0f}, {:.0f})", point.x, point.y));
    engine::InputSimulator::Tap(point);
    steps.WaitFor("the book placed", [&] {
        auto* books = BookManager::Instance();
        return view->Stage() == ARView::UIStage::Idle && books && books->IsVisible();
    });
    // The fade-in and the pages' opening pictures.
    steps.WaitFor("the book faded in", [&, placedAt = engine::Time::CurrentTime()] {
        // placedAt is captured when the wait begins, after the book was placed, so the settling
        // time counts from there.
        return engine::Time::CurrentTime() - placedAt >= StepRunner::kSettleSeconds;
    });
    steps.Say("the book stands on the table");
    if (shots) shots->Take("ARView/Placed");
}

}  // namespace quillora

#pragma once
// A user's first moments on the AR screen, shared by every walk that opens a
// book there: the phone looks down at the table until the plane is found,
// then a tap on the table places the book.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "apps/quillora/panel_shots.h"
#include "apps/quillora/step_runner.h"

namespace quillora {

// Where a point of the room is on the screen now, as the phone's camera sees it.
glm::vec2 ScreenPointOfRoom(StepRunner& steps, glm::vec3 roomPoint);

// On the AR screen just shown. With `shots`, a screenshot while searching
// ("ARView/Searching") and once the book stands ("ARView/Placed").
void FindTableAndPlaceBook(StepRunner& steps, PanelShots* shots = nullptr);

}  // namespace quillora

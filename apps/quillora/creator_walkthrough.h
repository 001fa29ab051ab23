#pragma once
// The creator's path on the loaded "Main" scene, signed in, on a phone whose
// gallery holds a few albums: twelve memories picked from two of them, two
// pages swapped on the review, the cover designed (a title, black, a cover
// photo), the book made and uploaded with each step of the progress bars
// printed, its short link shared, and the book's tile in the library shared
// again. A screenshot of each creation screen.
#include <string>

#include "apps/quillora/panel_shots.h"
#include "apps/quillora/step_runner.h"

namespace quillora {

// The published book's short link; "" when a step failed.
std::string WalkThroughCreator(StepRunner& steps, PanelShots& shots);

}  // namespace quillora

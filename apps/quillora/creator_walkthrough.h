#pragma once
// The creator's path on the loaded "Main" scene, signed in, on a phone whose
// gallery holds a few albums: twelve memories picked from two of them, two
// pages swapped on the review, the cover designed (a title, black, a cover
// photo), the book made with each step of the progress bar printed, its
// uploads refused by the storage until the could-not-publish state shows,
// then tried again once `releaseUploads` let them through, its short link
// shared, and the book's tile in the library shared again. A screenshot of
// each creation screen.
#include <functional>
#include <string>

#include "apps/quillora/panel_shots.h"
#include "apps/quillora/step_runner.h"

namespace quillora {

// The published book's short link; "" when a step failed.
std::string WalkThroughCreator(StepRunner& steps, PanelShots& shots,
                               const std::function<void()>& releaseUploads);

}  // namespace quillora

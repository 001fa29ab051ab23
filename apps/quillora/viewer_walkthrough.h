#pragma once
// The viewer's path on the loaded "Main" scene: the short link it was sent
// arrives as the platform's received link (as a tap on it would hand it
// over), the app starts again with it and the download screen fetches the
// album's files from the backend, printing each step of its progress bar.
// The viewer is signed out: the ready button asks for an account, and once
// it is made the book opens in AR: the phone finds the table, a tap places the
// book, swipes open it at the video page, a tap on its play button plays it,
// the record button records five seconds, the preview plays the recording
// and share hands it to the share sheet, with ffprobe's summary of it.
// Screenshots of each stage.
#include <string>

#include "apps/quillora/panel_journal.h"
#include "apps/quillora/panel_shots.h"
#include "apps/quillora/startup_walkthrough.h"
#include "apps/quillora/step_runner.h"

namespace quillora {

// Watches the panels again when the received link restarts the scene.
void WalkThroughViewer(StepRunner& steps, PanelJournal& journal, PanelShots& shots,
                       const std::string& link, const DemoUser& user);

}  // namespace quillora

#pragma once
// The start-up flow as a new user meets it, step by step on the loaded
// "Main" scene: the first start (splash, menu, tutorial, the demo album
// unpacked, the splash gone a second later), the tutorial's demo book opened in AR and
// closed, creating an
// account, my account with its album counter, a name edit, signing out,
// signing in after one wrong password, and a second start that goes straight
// to the menu.
#include <filesystem>
#include <string>

#include "apps/quillora/panel_journal.h"
#include "apps/quillora/panel_shots.h"
#include "apps/quillora/step_runner.h"

namespace quillora {

struct DemoUser {
    std::string name;
    std::string email;
    std::string password;  // never printed
};

// Inside a step, on the create-account panel: the user's name, e-mail and
// password, the terms accepted, and signed in.
void FillInSignUp(StepRunner& steps, const DemoUser& user);
// FillInSignUp, then on the menu.
void SignUp(StepRunner& steps, const DemoUser& user);

// Watches the panels again when the scene is loaded anew. The demo album's
// record is read from the backend when it holds one.
void WalkThroughStartup(StepRunner& steps, PanelJournal& journal, PanelShots& shots, DemoUser user,
                        bool demoAlbumOnBackend);

}  // namespace quillora

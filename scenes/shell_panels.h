#pragma once
// The splash, main menu and tutorial panels, and the start-up flow that
// chooses among them.
#include "platform/engine/object.h"
#include "quillora/accounts/view_account_manager.h"
#include "quillora/app/master_view.h"

namespace quillora::scenes {

// Adds the menu and the tutorial to the root canvas `root` and hands them to
// the start-up flow. They go first, under the account panels.
void BuildMenuAndTutorial(engine::Object* root, MasterView* startup, ViewAccountManager* accounts);
// Adds the splash panel and hands it to the start-up flow. It goes last, over
// every other panel.
void BuildSplash(engine::Object* root, MasterView* startup);

}  // namespace quillora::scenes

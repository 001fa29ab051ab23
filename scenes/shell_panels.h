#pragma once
// The splash, main menu and tutorial panels, and the start-up flow that
// chooses among them.
#include "platform/engine/object.h"
#include "quillora/accounts/view_account_manager.h"
#include "quillora/app/master_view.h"

namespace quillora::scenes {

// Each adds its panel to the root canvas `root` and hands it to the start-up
// flow. Drawing order: the menu under the account panels; over them the
// tutorial (a first start that nobody is signed in to opens create-account
// too, which the tutorial covers until it ends), and the splash over all.
void BuildMenu(engine::Object* root, MasterView* startup, ViewAccountManager* accounts);
void BuildTutorial(engine::Object* root, MasterView* startup, ViewAccountManager* accounts);
void BuildSplash(engine::Object* root, MasterView* startup);

}  // namespace quillora::scenes

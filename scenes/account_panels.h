#pragma once
// The six account panels with their screen scripts, and the navigator that
// opens and closes them.
#include "platform/engine/object.h"
#include "quillora/accounts/view_account_manager.h"

namespace quillora::scenes {

// Adds the panels to the root canvas `root`, in drawing order, and hands them
// to the navigator.
void BuildAccountPanels(engine::Object* root, ViewAccountManager* views);

}  // namespace quillora::scenes

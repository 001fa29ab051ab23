#pragma once
// Takes a PNG screenshot of the screen each time the set of shown panels
// changes (the journal's shows and hides), at the rendering stage of that
// frame, as DIR/shots/NN-<panel>.png named after the panel that changed it
// last, and prints "  shot shots/03-create-account.png". Take() adds one
// between frames (a form filled in, before it is sent).
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "apps/quillora/panel_journal.h"
#include "platform/engine/frame_loop.h"

namespace quillora {

class PanelShots {
  public:
    // Without a started renderer it takes none.
    PanelShots(const PanelJournal& journal, std::filesystem::path folder, std::ostream& out);
    ~PanelShots();
    PanelShots(const PanelShots&) = delete;
    PanelShots& operator=(const PanelShots&) = delete;

    // "Login/SignIn" -> shots/NN-login-sign-in.png.
    void Take(const std::string& name);

    // Relative to the output folder, in the order taken.
    const std::vector<std::string>& Files() const { return _files; }

    // "CreateAccount" -> "create-account", "Login/SignIn" -> "login-sign-in".
    static std::string FileStem(const std::string& panel);

  private:
    void AtRendering();

    const PanelJournal& _journal;
    std::filesystem::path _folder;
    std::ostream& _out;
    std::size_t _seen = 0;
    std::set<std::string> _shown;
    std::vector<std::string> _files;
    engine::FrameLoop::HookId _hook;
};

}  // namespace quillora

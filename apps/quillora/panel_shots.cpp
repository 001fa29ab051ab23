/*
 * Reads new journal entries in the rendering stage of a frame and takes at most one picture for
 * all of them, however many panels changed. _seen marks how far the journal was read and _shown
 * holds the panels on screen. The stage hook holds a pointer to this object, so the destructor
 * removes it.
 */
#include "apps/quillora/panel_shots.h"

#include <fmt/format.h>

#include <cctype>

#include "platform/engine/render/renderer.h"
#include "platform/engine/render/screen_capture.h"

namespace quillora {

PanelShots::PanelShots(const PanelJournal& journal, std::filesystem::path folder, std::ostream& out)
    : _journal(journal),
      _folder(std::move(folder)),
      _out(out),
      _hook(engine::FrameLoop::Instance().AddStageHook(engine::FrameStage::Rendering,
                                                       [this] { AtRendering(); })) {}

PanelShots::~PanelShots() {
    engine::FrameLoop::Instance().RemoveStageHook(_hook);
}

std::string PanelShots::FileStem(const std::string& panel) {
    std::string stem;
    for (char c : panel) {
        if (c == '/') {
            stem += '-';
            continue;
        }
        // A capital starts a new word unless a dash is already there: "Login/SignIn" gives
        // "login-", then "s" without a second dash, then "-i" for the next capital.
        if (std::isupper(static_cast<unsigned char>(c)) && !stem.empty() && stem.back() != '-') {
            stem += '-';
        }
        stem += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return stem;
}

void PanelShots::AtRendering() {
    const auto& entries = _journal.Entries();
    std::string changedBy;
    for (; _seen < entries.size(); ++_seen) {
        const auto& entry = entries[_seen];
        const bool changed =
            entry.shown ? _shown.insert(entry.panel).second : _shown.erase(entry.panel) > 0;
        if (changed) changedBy = entry.panel;
    }
    if (!changedBy.empty()) Take(changedBy);
}

void PanelShots::Take(const std::string& name) {
    if (!engine::Renderer::IsStarted()) return;
    // The number counts the files saved so far: after two it is 03. A failed capture adds no file,
    // so the next one uses its number again.
    const std::string file = fmt::format("shots/{:02}-{}.png", _files.size() + 1, FileStem(name));
    std::filesystem::create_directories(_folder / "shots");
    std::string error;
    if (engine::ScreenCapture::CaptureScreenshot(_folder / file, &error)) {
        _files.push_back(file);
        _out << "  shot " << file << '\n';
    } else {
        _out << "  shot " << file << " failed: " << error << '\n';
    }
    _out.flush();
}

}  // namespace quillora

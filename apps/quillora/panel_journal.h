#pragma once
// Writes down every panel of the scene as it is shown and hidden (the end of
// a full show or hide), with the frame time, and prints each line as it
// happens: "  1.02 s  shown   Menu".
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/weak_ref.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

class PanelJournal {
  public:
    struct Entry {
        float time;
        std::string panel;
        bool shown;
    };

    explicit PanelJournal(std::ostream& out) : _out(out) {}

    // Listens to the panels among the children of the loaded scene's root
    // canvas; panels seen before are forgotten.
    void Watch();
    // After a frame: watches again once the watched panels are gone, as when
    // a received link starts the app anew (the scene is loaded again).
    void FollowScene();

    const std::vector<Entry>& Entries() const { return _entries; }
    // The frame time of the latest show (or hide) of `panel`; -1 if none.
    float LastTime(const std::string& panel, bool shown) const;
    // The watched panels that are shown now, in drawing order.
    std::vector<std::string> ShownNow() const;

  private:
    void Record(const std::string& panel, bool shown);

    std::ostream& _out;
    std::vector<std::pair<std::string, engine::WeakRef<UIView>>> _panels;
    std::vector<Entry> _entries;
};

}  // namespace quillora

/*
 * Follows the panels of the loaded scene by listening to their show and hide events and keeps the
 * events in one growing list. Watch must run once the scene is loaded; FollowScene, called after
 * each frame, repeats it after a reload. A new Watch replaces the panels but keeps the entries, so
 * times from an earlier scene can still be found.
 */
#include "apps/quillora/panel_journal.h"

#include <fmt/format.h>

#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "scenes/main_scene.h"

namespace quillora {

void PanelJournal::Watch() {
    _panels.clear();
    auto* root = engine::SceneManager::ActiveScene().Find(scenes::kRootCanvasName);
    if (!root) return;
    for (int i = 0; i < root->GetTransform()->ChildCount(); ++i) {
        auto* object = root->GetTransform()->GetChild(i)->GetObject();
        auto* view = object->GetComponent<UIView>();
        if (!view) continue;
        const std::string name = object->Name();
        _panels.emplace_back(name, engine::WeakRef(view));
        view->OnShow().AddListener([this, name] { Record(name, true); });
        view->OnHide().AddListener([this, name] { Record(name, false); });
    }
}

void PanelJournal::FollowScene() {
    // The first panel stands for all of them, as they belong to one scene; without watched panels
    // nothing is tried.
    if (!_panels.empty() && !_panels.front().second.IsAlive()) Watch();
}

float PanelJournal::LastTime(const std::string& panel, bool shown) const {
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
        if (it->panel == panel && it->shown == shown) return it->time;
    }
    return -1.0f;
}

std::vector<std::string> PanelJournal::ShownNow() const {
    std::vector<std::string> shown;
    for (const auto& [name, view] : _panels) {
        // A panel destroyed since the last Watch locks to null and is left out.
        if (auto* live = view.Lock(); live && live->IsViewActive()) shown.push_back(name);
    }
    return shown;
}

void PanelJournal::Record(const std::string& panel, bool shown) {
    const float time = engine::Time::CurrentTime();
    _entries.push_back({time, panel, shown});
    _out << fmt::format("  {:6.2f} s  {:<6}  {}\n", time, shown ? "shown" : "hidden", panel);
    _out.flush();
}

}  // namespace quillora

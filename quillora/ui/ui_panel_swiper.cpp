/*
 * Keeps a strip of panes, a row of toggles and `_currentPage` in step. A finished drag only picks
 * the page and switches the toggles; the listener of the toggle that comes on then starts the
 * slide. Tapping a toggle takes the same path, so both ways of paging share one animation. Panes
 * and toggles are matched by index, and `Start` must gather both before any paging can work.
 */
#include "quillora/ui/ui_panel_swiper.h"

#include <cmath>

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/ui/toggle_group.h"
#include "platform/tween/ui_tweens.h"
#include "quillora/core/local_saver.h"

namespace quillora {
namespace {

// Walks depth first, parent before children, so the order in the hierarchy decides which pane a
// toggle stands for.
void CollectToggles(engine::Transform* at, std::vector<engine::WeakRef<engine::Toggle>>& out) {
    for (auto* toggle : at->GetObject()->GetComponents<engine::Toggle>()) out.emplace_back(toggle);
    for (int i = 0; i < at->ChildCount(); ++i) CollectToggles(at->GetChild(i), out);
}

}  // namespace

void UIPanelSwiper::SetToggleGroup(engine::ToggleGroup* group) {
    _toggleGroup = group;
}

void UIPanelSwiper::Start() {
    _root = engine::RectTransform::Ensure(GetObject());
    for (int i = 0; i < _root->ChildCount(); ++i) {
        _panes.emplace_back(engine::RectTransform::Ensure(_root->GetChild(i)->GetObject()));
    }
    if (auto* group = _toggleGroup.Lock()) CollectToggles(group->GetTransform(), _toggles);
    if (_toggles.size() != _panes.size()) {
        engine::Debug::LogError("UIPanelSwiper, _toggles.Count != _panes.Count");
    }
    // Laid out before the listeners are added, so choosing the first toggle here does not start an
    // animation.
    Layout();
    for (std::size_t i = 0; i < _toggles.size(); ++i) {
        auto* toggle = _toggles[i].Lock();
        if (!toggle) continue;
        toggle->OnValueChanged().AddListener(
            [self = engine::WeakRef(this), page = static_cast<int>(i)](bool on) {
                auto* swiper = self.Lock();
                // The toggle being switched off reports too; acting on it would set the page to
                // the one being left.
                if (!on || !swiper) return;
                swiper->_currentPage = page;
                swiper->AnimateToCurrentPage();
            });
    }
}

float UIPanelSwiper::RootWidth() const {
    return _root ? _root->Width() : 0.0f;
}

std::vector<engine::Toggle*> UIPanelSwiper::LiveToggles() const {
    std::vector<engine::Toggle*> live;
    for (const auto& toggle : _toggles) {
        if (auto* t = toggle.Lock()) live.push_back(t);
    }
    return live;
}

void UIPanelSwiper::Layout() {
    _root->SetAnchoredPosition({0.0f, 0.0f});
    // Whole units only: a width of 1080.6 puts the panes at 0, 1080, 2160.
    const float step = std::trunc(RootWidth());
    for (std::size_t i = 0; i < _panes.size(); ++i) {
        if (auto* pane = _panes[i].Lock()) {
            pane->SetAnchoredPosition({static_cast<float>(i) * step, 0.0f});
        }
    }
    _currentPage = 0;
    ShowCurrentToggle();
}

// With the group's switch-off rule, turning the toggles off first makes the
// current one's change always reach its listener, so the strip animates even
// when the page did not change (a spring back).
void UIPanelSwiper::ShowCurrentToggle() {
    auto toggles = LiveToggles();
    auto* group = _toggleGroup.Lock();
    const bool allowed = group && group->AllowSwitchOff();
    if (group) group->SetAllowSwitchOff(true);
    for (auto* toggle : toggles) toggle->SetIsOn(false);
    if (group) group->SetAllowSwitchOff(allowed);
    // The page may have no toggle when the two counts differ; then none is turned on.
    if (_currentPage >= 0 && _currentPage < static_cast<int>(_toggles.size())) {
        if (auto* toggle = _toggles[static_cast<std::size_t>(_currentPage)].Lock()) {
            toggle->SetIsOn(true);
        }
    }
}

void UIPanelSwiper::AnimateToCurrentPage() {
    if (!_root) return;
    const float step = std::trunc(RootWidth());
    tween::AnchoredMove(*_root, {-static_cast<float>(_currentPage) * step, 0.0f}, _moveDuration);
}

void UIPanelSwiper::OnDrag(engine::PointerEventData& data) {
    if (!_root) return;
    // The finger's travel is added to the page's resting place: at width 1000 on page 1, a drag
    // from 800 to 500 gives 500 - 800 - 1000 = -1300.
    const float x =
        data.position.x - data.pressPosition.x - RootWidth() * static_cast<float>(_currentPage);
    _root->SetAnchoredPosition({x, 0.0f});
}

void UIPanelSwiper::OnEndDrag(engine::PointerEventData& data) {
    const float width = RootWidth();
    if (!_root || width <= 0.0f) return;
    // Positive when the finger went left: from 800 to 500 at width 1000 is 0.3, past the default
    // threshold of 0.2, so the next page is chosen. At either end the page stays and the strip
    // springs back.
    const float swiped = (data.pressPosition.x - data.position.x) / width;
    if (std::abs(swiped) >= _percentThreshold) {
        const int last = static_cast<int>(_panes.size()) - 1;
        if (swiped > 0.0f && _currentPage < last) {
            ++_currentPage;
        } else if (swiped < 0.0f && _currentPage > 0) {
            --_currentPage;
        }
    }
    ShowCurrentToggle();
}

void UIPanelSwiper::ResetPosition() {
    LocalSaver::SetBool(LocalSaver::SaverVar::Tutorial, false);
    _currentPage = 0;
    // Placed directly, so the slide that the toggle starts below has no distance to cover.
    if (_root) _root->SetAnchoredPosition({0.0f, 0.0f});
    ShowCurrentToggle();
}

}  // namespace quillora

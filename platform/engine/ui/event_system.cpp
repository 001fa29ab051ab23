/*
 * Runs the pointer stage of a frame. Root canvases are fitted and layouts rebuilt before anything
 * is hit-tested, then the current system turns input into samples and the samples into handler
 * calls. What must last from press to release is kept in one PointerEventData per pointer id: the
 * press fills it, the drag step may take the press target away, and the release clears it. Targets
 * are locked again at each step, and a null one is passed over.
 */
#include "platform/engine/ui/event_system.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <optional>

#include "platform/engine/input/input.h"
#include "platform/engine/object.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_handlers.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/layout_rebuilder.h"

namespace engine {
namespace {

std::vector<EventSystem*>& Systems() {
    // Never freed: event systems owned by a static scene may outlive any other static.
    static auto* systems = new std::vector<EventSystem*>();  // the most recently enabled last
    return *systems;
}

// Graphics of one root canvas in draw order, nested canvases included.
void CollectGraphics(Transform* transform, std::vector<Graphic*>& out) {
    // Graphics that are not active are collected too; Graphic::Raycast turns them down later, but
    // they still take up a depth index.
    for (auto* graphic : transform->GetObject()->GetComponents<Graphic>()) out.push_back(graphic);
    for (int i = 0; i < transform->ChildCount(); ++i) CollectGraphics(transform->GetChild(i), out);
}

}  // namespace

EventSystem::EventSystem() {
    Systems().push_back(this);
}

EventSystem::~EventSystem() {
    std::erase(Systems(), this);
}

void EventSystem::OnEnable() {
    auto& systems = Systems();
    // Erasing first keeps one entry per system and moves this one to the end, where Current looks
    // first.
    std::erase(systems, this);
    systems.push_back(this);
}

EventSystem* EventSystem::Current() {
    auto& systems = Systems();
    // A disabled system stays in the list and is skipped, so disabling the newest hands input back
    // to the one enabled before it.
    for (auto it = systems.rbegin(); it != systems.rend(); ++it) {
        if ((*it)->IsActiveAndEnabled()) return *it;
    }
    return nullptr;
}

void EventSystem::RunInputStage() {
    Canvas::FitRootsToScreen();
    LayoutRebuilder::RebuildPending();
    if (auto* system = Current()) system->Process();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = _pointers.find(pointerId);
    // A lifted finger keeps its entry until the next Process finds no sample for it. An unknown id
    // gives false.
    return it != _pointers.end() && it->second.pointerCurrentRaycast.gameObject.Lock() != nullptr;
}

void EventSystem::RaycastAll(const PointerEventData& data,
                             std::vector<RaycastResult>& results) const {
    struct Hit {
        RaycastResult result;
        std::size_t canvasIndex;
    };
    std::vector<Hit> hits;
    const auto& canvases = Canvas::All();
    for (std::size_t index = 0; index < canvases.size(); ++index) {
        Canvas* canvas = canvases[index];
        // Nested canvases are skipped because the walk from their root already collects their
        // graphics; taking them here as well would list those twice.
        if (!canvas->IsRootCanvas() || !canvas->IsDrawn()) continue;
        std::vector<Graphic*> graphics;
        CollectGraphics(canvas->GetTransform(), graphics);
        // A world-space canvas is as far as its own place: its elements lie in its plane.
        std::optional<float> distance;
        // Without an event camera the distance stays empty, which the sort below puts in front of
        // every canvas that has one.
        if (const Camera* eventCamera = canvas->EventCamera()) {
            distance = eventCamera->WorldToScreenPoint(canvas->GetTransform()->Position()).z;
        }
        for (std::size_t depth = 0; depth < graphics.size(); ++depth) {
            Graphic* graphic = graphics[depth];
            if (!graphic->Raycast(data.position)) continue;
            RaycastResult result{graphic->GetObject(),    graphic,       canvas->SortingOrder(),
                                 static_cast<int>(depth), data.position, distance};
            hits.push_back({std::move(result), index});
        }
    }
    // Topmost first: screen canvases over the scene's, the nearer of two
    // world-space canvases, then higher sorting order, the canvas made later,
    // drawn later.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.result.distance.has_value() != b.result.distance.has_value()) {
            return !a.result.distance.has_value();
        }
        // Two empty distances are equal, so screen canvases fall through to the next keys: sorting
        // order 5 comes before 2, and at equal order canvas index 3 comes before 1.
        if (a.result.distance != b.result.distance) return a.result.distance < b.result.distance;
        if (a.result.sortingOrder != b.result.sortingOrder) {
            return a.result.sortingOrder > b.result.sortingOrder;
        }
        if (a.canvasIndex != b.canvasIndex) return a.canvasIndex > b.canvasIndex;
        return a.result.depth > b.result.depth;
    });
    results.clear();
    for (auto& hit : hits) results.push_back(std::move(hit.result));
}

void EventSystem::SetSelectedGameObject(Object* object) {
    Object* previous = _selected.Lock();
    if (previous == object) return;
    // Stored before the handlers run, so a handler that reads the selection sees the new object,
    // and one that selects that object again returns at the check above.
    _selected = object;
    events::Execute<IDeselectHandler>(previous, [](IDeselectHandler& h) { h.OnDeselect(); });
    events::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

std::vector<EventSystem::PointerSample> EventSystem::SamplePointers() const {
    std::vector<PointerSample> samples;
    if (Input::TouchSupported()) {
        for (int i = 0; i < Input::TouchCount(); ++i) {
            Touch touch = Input::GetTouch(i);
            // A cancelled touch counts as ended, so its press target still gets pointer-up and a
            // running drag still gets its end.
            bool ended = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
            samples.push_back(
                {touch.fingerId, touch.position, touch.phase == TouchPhase::Began, ended, true});
        }
    } else {
        bool released = Input::GetMouseButtonUp(0);
        // The button is no longer down in the release frame, so `released` is added to keep the
        // pointer held: the last movement then reaches ProcessDrag before the release ends the
        // drag.
        samples.push_back({0, Input::MousePosition(), Input::GetMouseButtonDown(0), released,
                           Input::GetMouseButton(0) || released});
    }
    return samples;
}

void EventSystem::Process() {
    auto samples = SamplePointers();
    // Fingers that lifted in an earlier frame are forgotten.
    std::erase_if(_pointers, [&](const auto& entry) {
        return std::none_of(samples.begin(), samples.end(),
                            [&](const PointerSample& s) { return s.id == entry.first; });
    });
    for (const auto& sample : samples) ProcessPointer(sample);
}

void EventSystem::ProcessPointer(const PointerSample& sample) {
    auto [it, fresh] = _pointers.try_emplace(sample.id);
    PointerEventData& data = it->second;
    data.pointerId = sample.id;
    // Taken before the position is overwritten: from x 100 to 112 gives 12. A pointer seen for the
    // first time has no earlier position, so it starts with no movement.
    data.delta = fresh ? glm::vec2(0.0f) : sample.position - data.position;
    data.position = sample.position;
    std::vector<RaycastResult> hits;
    RaycastAll(data, hits);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();

    // All three can apply in one frame. The press must come first, since the other two read the
    // targets it sets.
    if (sample.pressed) ProcessPress(data);
    if (sample.held) ProcessDrag(data);
    if (sample.released) ProcessRelease(data);
}

void EventSystem::ProcessPress(PointerEventData& data) {
    Object* hit = data.pointerCurrentRaycast.gameObject.Lock();
    data.eligibleForClick = true;
    data.delta = glm::vec2(0.0f);
    data.dragging = false;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;

    // Compares the nearest select handler, not the hit itself, so pressing a child of the selected
    // object keeps the selection. It runs before pointer-down, so a control that selects itself in
    // that handler stays selected.
    if (events::GetEventHandler<ISelectHandler>(hit) != _selected.Lock())
        SetSelectedGameObject(nullptr);

    Object* press = events::ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // An element with just a click handler still needs a press target, because ProcessRelease
    // clicks only when the two are the same object.
    if (!press) press = events::GetEventHandler<IPointerClickHandler>(hit);
    data.pointerPress = press;

    Object* drag = events::GetEventHandler<IDragHandler>(hit);
    data.pointerDrag = drag;
    events::Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    Object* drag = data.pointerDrag.Lock();
    if (!drag) return;
    // The threshold itself is enough: with 10, a move from (100, 100) to (106, 108) is exactly 10
    // pixels and begins the drag.
    if (!data.dragging && data.IsPointerMoving() &&
        glm::distance(data.pressPosition, data.position) >= static_cast<float>(_dragThreshold)) {
        events::Execute<IBeginDragHandler>(drag,
                                           [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        // Set after the call, so begin-drag handlers still see it false. The first OnDrag follows
        // below in the same frame.
        data.dragging = true;
        Object* press = data.pointerPress.Lock();
        // A press target that is also the drag target keeps its pointer-up for the release and
        // loses just the click.
        if (press && press != drag) {
            events::Execute<IPointerUpHandler>(press,
                                               [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            data.pointerPress = nullptr;
        }
        data.eligibleForClick = false;
    }
    if (data.dragging && data.IsPointerMoving()) {
        events::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
    }
}

void EventSystem::ProcessRelease(PointerEventData& data) {
    Object* press = data.pointerPress.Lock();
    events::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    Object* clickTarget =
        events::GetEventHandler<IPointerClickHandler>(data.pointerCurrentRaycast.gameObject.Lock());
    // The null test matters: with no press target and no click handler under the pointer, both
    // sides are null and would match.
    if (press && press == clickTarget && data.eligibleForClick) {
        events::Execute<IPointerClickHandler>(
            press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (Object* drag = data.pointerDrag.Lock(); drag && data.dragging) {
        events::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
    // Cleared after the handlers above have run, so they can still read the press and drag state
    // from `data`.
    data.eligibleForClick = false;
    data.dragging = false;
    data.pointerPress = nullptr;
    data.pointerDrag = nullptr;
}

}  // namespace engine

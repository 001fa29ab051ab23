/*
 * Drives a behaviour's lifecycle by comparing the state it should be in with the callbacks already
 * run. SetEnabled stores the flag and leaves the callbacks to Refresh, which also queues Start
 * with the scene; routines are handed to RoutineScheduler and stopped when the behaviour is
 * disabled or destroyed. Messages go through a separate list of handlers, without regard to that
 * state.
 */
#include "platform/engine/behaviour.h"

#include "platform/engine/debug.h"
#include "platform/engine/guarded_call.h"
#include "platform/engine/object.h"
#include "platform/engine/routine_scheduler.h"
#include "platform/engine/scene.h"

namespace engine {

Behaviour::~Behaviour() {
    StopAllCoroutines();
}

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    Refresh();
}

bool Behaviour::IsMarked() const {
    return IsDestroyed();
}

bool Behaviour::IsActiveAndEnabled() const {
    return _enabled && !IsMarked() && GetObject()->ActiveInHierarchy();
}

void Behaviour::Refresh() {
    Object* object = GetObject();
    auto guarded = [this](void (Behaviour::*callback)(), const char* name) {
        detail::GuardedCall([&] { (this->*callback)(); },
                            [&] { return std::string(name) + " on " + Name(); });
    };
    // Asked again after Awake, since that callback may destroy the behaviour or deactivate its
    // object.
    auto active = [&] { return !IsMarked() && object->ActiveInHierarchy(); };
    if (!_awoken && active()) {
        _awoken = true;
        guarded(&Behaviour::Awake, "Awake");
    }
    bool wanted = _enabled && active();
    if (wanted && !_enabledApplied) {
        // Set before the callback runs, so a nested Refresh, say from SetEnabled inside OnEnable,
        // sees it as applied and does not call OnEnable twice.
        _enabledApplied = true;
        if (!_started && !_startQueued) {
            _startQueued = true;
            object->GetScene()->QueueStart(this);
        }
        guarded(&Behaviour::OnEnable, "OnEnable");
    } else if (!wanted && _enabledApplied) {
        _enabledApplied = false;
        StopAllCoroutines();
        guarded(&Behaviour::OnDisable, "OnDisable");
    }
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    if (!routine._handle) {
        Debug::LogError("StartCoroutine on " + Name() + ": the routine was started already");
        return {};
    }
    if (!IsActiveAndEnabled()) {
        Debug::LogError("Coroutine couldn't be started because the behaviour on " + Name() +
                        " is inactive or disabled");
        return {};
    }
    auto task =
        detail::RoutineScheduler::Instance().Start(*this, std::exchange(routine._handle, nullptr));
    return RoutineHandle(task);
}

void Behaviour::StopCoroutine(const RoutineHandle& routine) {
    auto task = routine._task.lock();
    if (task && task->owner == this) detail::RoutineScheduler::Instance().Stop(*task);
}

void Behaviour::StopAllCoroutines() {
    // Takes the list away first: stopping a routine can run its guards, and these may change
    // _routines during the loop.
    auto routines = std::move(_routines);
    _routines.clear();
    for (auto& task : routines) detail::RoutineScheduler::Instance().Stop(*task);
}

void Behaviour::AddMessageHandler(std::string method, MessageHandler handler) {
    _messageHandlers.emplace_back(std::move(method), std::move(handler));
}

void Behaviour::DeliverMessage(const std::string& method, const std::string& text, bool& received) {
    // Indexed, with the size read each time, because a handler may grow the vector; one added
    // under the same name gets this message too.
    for (std::size_t i = 0; i < _messageHandlers.size(); ++i) {
        if (_messageHandlers[i].first != method) continue;
        received = true;
        auto handler = _messageHandlers[i].second;  // a handler may add others
        handler(text);
    }
}

}  // namespace engine

#pragma once
// A component with a lifecycle, per-frame callbacks and routines. Derive from
// it and override the callbacks you need; the engine calls them, in this
// order, and never after the behaviour is gone:
//
//   Awake -> OnEnable -> Start -> (Update, LateUpdate per frame) -> OnDisable -> OnDestroy
//
// OnEnable/OnDisable pair up and may repeat; Awake, Start and OnDestroy run at
// most once. Callbacks of one stage run in the order the behaviours were added.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace engine {

class Behaviour : public Component {
  public:
    using MessageHandler = std::function<void(const std::string& text)>;

    ~Behaviour() override;

    bool Enabled() const { return _enabled; }
    // Enabling calls OnEnable (and, once, queues Start); disabling calls
    // OnDisable and stops the routines. No change, no callback.
    void SetEnabled(bool enabled);
    // Enabled, its object active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const;

    // Runs the routine at once up to its first wait. Refused (logged, empty
    // handle) when the behaviour is not active and enabled.
    RoutineHandle StartCoroutine(Routine routine);
    // Only routines of this behaviour. A routine that stops itself (or is
    // stopped while it runs) ends at its next wait.
    void StopCoroutine(const RoutineHandle& routine);
    void StopAllCoroutines();

    // Receives the text messages sent to this object under `method`
    // (Object::SendMessage, engine::SendMessage). The handler lives as long as
    // the behaviour; it is called even while the behaviour is disabled.
    void AddMessageHandler(std::string method, MessageHandler handler);

  protected:
    Behaviour() = default;
    // A copy (Instantiate) is enabled as its original was and starts its own
    // life: Awake, OnEnable, Start; no routines or message handlers are copied.
    Behaviour(const Behaviour& other) : Component(other), _enabled(other._enabled) {}

    // Once, when the behaviour is added to an object that is active in the
    // hierarchy, or when its object first becomes active. The object, its
    // transform and the components added before this one exist; others in
    // the scene may not have woken yet. Runs even if the behaviour is disabled.
    virtual void Awake() {}
    // Each time it becomes enabled with its object active, right after Awake
    // the first time.
    virtual void OnEnable() {}
    // Once, at the start of the first frame in which it is enabled and
    // active, before any Update of that frame. Every object made before
    // that frame has woken, so references found in Awake can be used here.
    virtual void Start() {}
    // Every frame while enabled and active, after input and Start.
    virtual void Update() {}
    // Every frame, after Update, routines and tweens.
    virtual void LateUpdate() {}
    // When disabled, when its object is deactivated, or before OnDestroy.
    // Its routines have been stopped already, their RAII guards run; one that
    // is running right now (it disabled its own behaviour) ends at its next wait.
    virtual void OnDisable() {}
    // At the end of the frame in which it (or its object) was destroyed, or
    // when its scene is unloaded; only if Awake ran. The object and its
    // components are still there; weak references to them still resolve.
    virtual void OnDestroy() {}

  private:
    friend class Object;
    friend class Scene;
    friend struct detail::RoutineTask;
    friend class detail::RoutineScheduler;

    // Brings the callbacks in line with the behaviour's state: Awake when its
    // object is active, OnEnable/OnDisable when "active and enabled" changed.
    // Safe to call from inside any callback.
    void Refresh();
    bool IsMarked() const;
    void DeliverMessage(const std::string& method, const std::string& text, bool& received);

    bool _enabled = true;
    bool _awoken = false;
    bool _enabledApplied = false;  // OnEnable ran without a matching OnDisable
    bool _started = false;
    bool _startQueued = false;
    bool _destroyCalled = false;
    std::vector<std::shared_ptr<detail::RoutineTask>> _routines;
    std::vector<std::pair<std::string, MessageHandler>> _messageHandlers;
};

}  // namespace engine

#pragma once
// A behaviour that writes every callback it gets into one shared vector as
// "<object> <callback>", so a test can compare the whole order at once.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"

namespace engine::test {

using Journal = std::vector<std::string>;

class Recorder : public Behaviour {
  public:
    explicit Recorder(Journal& journal) : _journal(journal) {}

    // Optional actions run inside the callback of that name, after it is recorded.
    std::function<void()> onAwake, onStart, onUpdate, onLateUpdate, onDisable, onDestroy;

  protected:
    void Awake() override { Note("Awake", onAwake); }
    void OnEnable() override { Note("OnEnable", nullptr); }
    void Start() override { Note("Start", onStart); }
    void Update() override { Note("Update", onUpdate); }
    void LateUpdate() override { Note("LateUpdate", onLateUpdate); }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }

  private:
    void Note(const char* callback, const std::function<void()>& action) {
        _journal.push_back(Name() + " " + callback);
        if (action) action();
    }
    Journal& _journal;
};

}  // namespace engine::test

#pragma once
// One event type for every notification the system raises: add and remove
// listeners, invoke (a no-op without listeners). Listeners added during an
// invocation take part from the next one; listeners removed during an
// invocation are not called again, even later in the same invocation.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

namespace detail {
struct EventStateBase {
    virtual ~EventStateBase() = default;
    virtual void Remove(ListenerId id) = 0;
};
}  // namespace detail

// Ends a listener's subscription when it goes out of scope. Safe to outlive the event.
class ScopedConnection {
  public:
    ScopedConnection() = default;
    ScopedConnection(std::weak_ptr<detail::EventStateBase> state, ListenerId id)
        : _state(std::move(state)), _id(id) {}
    ScopedConnection(ScopedConnection&& other) noexcept { *this = std::move(other); }
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            _state = std::move(other._state);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { Disconnect(); }

    void Disconnect() {
        if (auto state = _state.lock()) state->Remove(_id);
        _state.reset();
    }

  private:
    std::weak_ptr<detail::EventStateBase> _state;
    ListenerId _id = 0;
};

template <typename... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    ListenerId AddListener(Listener listener) {
        auto entry = std::make_shared<Entry>(Entry{++_state->nextId, std::move(listener), true});
        _state->entries.push_back(entry);
        return entry->id;
    }

    // The subscription ends with the returned connection.
    [[nodiscard]] ScopedConnection Connect(Listener listener) {
        return ScopedConnection(_state, AddListener(std::move(listener)));
    }

    void RemoveListener(ListenerId id) { _state->Remove(id); }
    void RemoveAllListeners() {
        for (auto& entry : _state->entries) entry->alive = false;
        _state->entries.clear();
    }
    bool HasListeners() const { return !_state->entries.empty(); }

    void Invoke(Args... args) const {
        if (_state->entries.empty()) return;
        // Keep the state alive: a listener may destroy the event's owner.
        auto state = _state;
        auto snapshot = state->entries;
        for (auto& entry : snapshot) {
            if (entry->alive) entry->listener(args...);
        }
    }

  private:
    struct Entry {
        ListenerId id;
        Listener listener;
        bool alive;
    };
    struct State : detail::EventStateBase {
        std::vector<std::shared_ptr<Entry>> entries;
        ListenerId nextId = 0;
        void Remove(ListenerId id) override {
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [id](const auto& e) { return e->id == id; });
            if (it == entries.end()) return;
            (*it)->alive = false;
            entries.erase(it);
        }
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace engine

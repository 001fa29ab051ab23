#pragma once
// Weak references watch an object's lifetime token. The owner invalidates the
// token before any of its parts are torn down, so a weak reference reads null
// from the start of the owner's destruction (STYLE: "the token dies first").
#include <memory>

namespace engine {

// What a weak reference holds: whether its target still lives. Copies are
// cheap and may travel to other threads; the check itself belongs on the main
// thread, where targets are destroyed.
class LifetimeWatch {
  public:
    LifetimeWatch() = default;
    explicit LifetimeWatch(std::weak_ptr<const void> anchor) : _anchor(std::move(anchor)) {}
    bool IsAlive() const { return !_anchor.expired(); }
    // Which owner it watches (null once gone).
    const void* Owner() const { return _anchor.lock().get(); }

  private:
    std::weak_ptr<const void> _anchor;
};

// Declared as the last member of its owner, so it also dies first when the
// owner is destroyed without an explicit Invalidate.
class LifetimeToken {
  public:
    LifetimeToken() = default;
    // A copy of an owner is a different owner: it gets its own token.
    LifetimeToken(const LifetimeToken&) : LifetimeToken() {}
    LifetimeToken& operator=(const LifetimeToken&) { return *this; }

    LifetimeWatch Watch() const { return LifetimeWatch(_anchor); }
    bool IsValid() const { return _anchor != nullptr; }
    void Invalidate() { _anchor.reset(); }

  private:
    std::shared_ptr<const int> _anchor = std::make_shared<const int>(0);
};

}  // namespace engine

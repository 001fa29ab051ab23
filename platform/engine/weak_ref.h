#pragma once
// A reference to an object or component (or any class exposing a
// LifetimeToken through `Lifetime()`) that reads null once it is destroyed.
// Use it for everything held across frames or captured by a callback that
// completes later; resolve it with Lock() at the point of use.
#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>

#include "platform/engine/lifetime_token.h"

namespace engine {

namespace detail {
// While Instantiate copies a template, the references copied along with its
// components are collected here and, once every copy exists, pointed from
// the template's objects and components to their copies.
class ReferenceRemap {
  public:
    struct Counterpart {
        const void* original;  // the template's object or component (its base)
        void* copy;            // the same in the copy
        LifetimeWatch copyWatch;
    };
    static ReferenceRemap* Current();
    virtual void Collect(std::function<void(const ReferenceRemap&)> repoint) = 0;
    // By the lifetime watched; null when that is not part of the template.
    virtual const Counterpart* Find(const LifetimeWatch& watch) const = 0;

  protected:
    ~ReferenceRemap() = default;
};
}  // namespace detail

template <typename T>
concept Weakable = requires(const T& target) {
    { target.Lifetime() } -> std::convertible_to<const LifetimeToken&>;
};

template <typename T>
class WeakRef {
  public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): reads like a pointer
    WeakRef(T* target) {        // NOLINT(google-explicit-constructor)
        static_assert(Weakable<std::remove_const_t<T>>,
                      "WeakRef<T> needs an engine::Object, an engine::Component, or a class "
                      "with `const LifetimeToken& Lifetime() const`");
        if (target) {
            _target = target;
            _watch = target->Lifetime().Watch();
        }
    }
    WeakRef(T& target) : WeakRef(&target) {}  // NOLINT(google-explicit-constructor)

    WeakRef(const WeakRef& other) : _target(other._target), _watch(other._watch) {
        if (auto* remap = detail::ReferenceRemap::Current(); remap && _target) {
            remap->Collect([this](const detail::ReferenceRemap& map) { Repoint(map); });
        }
    }
    WeakRef& operator=(const WeakRef&) = default;

    template <typename U>
    requires std::convertible_to<U*, T*> WeakRef(
        const WeakRef<U>& other)  // NOLINT(google-explicit-constructor)
        : _target(other._target), _watch(other._watch) {}

    // Main thread. The target, or null once it has been destroyed.
    T* Lock() const { return _watch.IsAlive() ? _target : nullptr; }
    bool IsAlive() const { return _watch.IsAlive(); }
    void Reset() { *this = WeakRef(); }

    // Identity, not liveness: two references to the same (possibly dead) target are equal.
    bool operator==(const WeakRef& other) const { return _target == other._target; }

  private:
    template <typename U>
    friend class WeakRef;

    // The copy has the template's layout, so the target sits at the same
    // offset from its base in both (T may be incomplete here).
    void Repoint(const detail::ReferenceRemap& map) {
        const auto* found = map.Find(_watch);
        if (!found) return;
        const auto offset =
            reinterpret_cast<const char*>(_target) - static_cast<const char*>(found->original);
        _target = reinterpret_cast<T*>(static_cast<char*>(found->copy) + offset);
        _watch = found->copyWatch;
    }

    T* _target = nullptr;
    LifetimeWatch _watch;
};

template <typename T>
WeakRef(T*) -> WeakRef<T>;
template <typename T>
WeakRef(T&) -> WeakRef<T>;

}  // namespace engine

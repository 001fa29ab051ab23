#pragma once
// Work that waits across frames, as a C++20 coroutine on a behaviour:
//
//     Routine Loader::Fetch() {
//         co_await WaitForSeconds{0.5f};
//         co_await WaitUntil{[this] { return _ready; }};
//         co_await Finish();  // another routine, run to its end
//     }
//     ...
//     StartCoroutine(Fetch());
//
// A routine runs at once when started, up to its first wait. Waits resume at
// fixed points of the frame (see frame_loop.h), never earlier than the next
// frame except EndOfFrame:
//   WaitForSeconds{s}          frame time (scaled): in the first frame whose
//                              CurrentTime is at least the start's + s;
//                              1 s from frame 0 at 60 fps resumes in frame 60.
//   WaitForSecondsRealtime{s}  the same on unscaled time.
//   NextFrame{}                in the next frame.
//   WaitUntil{predicate}       the predicate is checked once per frame, from the next frame.
//   EndOfFrame{}               at the end of the current frame, after rendering.
// Waits and routine resumption happen after Update; EndOfFrame after rendering.
//
// A routine belongs to the behaviour that started it and dies with it: when
// it is disabled, its object deactivated or destroyed, every routine of it is
// stopped and its coroutine frames destroyed, so locals' destructors (RAII
// guards) run. A routine that throws is logged and ends.
#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct NextFrame {};
struct EndOfFrame {};
struct WaitUntil {
    std::function<bool()> predicate;
};

namespace detail {
struct RoutineTask;
class RoutineScheduler;
template <typename>
inline constexpr bool kAlwaysFalse = false;

struct WaitAwaiter {
    RoutineTask* task;
    enum class Kind { Seconds, Realtime, NextFrame, EndOfFrame, Until } kind;
    float seconds = 0.0f;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}
};
}  // namespace detail

class [[nodiscard(
    "a Routine does nothing until StartCoroutine(...) or co_await runs it")]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle handle) noexcept;
        void await_resume() const noexcept {}
    };

    struct NestedAwaiter {
        Handle child;
        detail::RoutineTask* task;
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
        void await_resume() const noexcept {}
        NestedAwaiter(Handle c, detail::RoutineTask* t) : child(c), task(t) {}
        NestedAwaiter(NestedAwaiter&& other) noexcept
            : child(std::exchange(other.child, nullptr)), task(other.task) {}
        NestedAwaiter(const NestedAwaiter&) = delete;
        ~NestedAwaiter();
    };

    struct promise_type {
        detail::RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;  // the routine awaiting this one

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept;

        detail::WaitAwaiter await_transform(WaitForSeconds wait) const {
            return {task, detail::WaitAwaiter::Kind::Seconds, wait.seconds, {}};
        }
        detail::WaitAwaiter await_transform(WaitForSecondsRealtime wait) const {
            return {task, detail::WaitAwaiter::Kind::Realtime, wait.seconds, {}};
        }
        detail::WaitAwaiter await_transform(NextFrame) const {
            return {task, detail::WaitAwaiter::Kind::NextFrame, 0.0f, {}};
        }
        detail::WaitAwaiter await_transform(EndOfFrame) const {
            return {task, detail::WaitAwaiter::Kind::EndOfFrame, 0.0f, {}};
        }
        detail::WaitAwaiter await_transform(WaitUntil wait) const {
            return {task, detail::WaitAwaiter::Kind::Until, 0.0f, std::move(wait.predicate)};
        }
        NestedAwaiter await_transform(Routine&& child) const {
            return NestedAwaiter(std::exchange(child._handle, nullptr), task);
        }
        template <typename T>
        std::suspend_never await_transform(T&&) const {
            static_assert(detail::kAlwaysFalse<T>,
                          "A Routine can co_await only WaitForSeconds{s}, "
                          "WaitForSecondsRealtime{s}, NextFrame{}, EndOfFrame{}, "
                          "WaitUntil{predicate} or another Routine by value "
                          "(co_await Child() or co_await std::move(routine))");
            return {};
        }
        template <typename T>
        std::suspend_never yield_value(T&&) const {
            static_assert(detail::kAlwaysFalse<T>,
                          "Routines do not co_yield: write co_await NextFrame{} to wait a frame");
            return {};
        }
    };

    Routine(Routine && other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

  private:
    friend class Behaviour;
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle _handle;
};

// Names a started routine so that it can be stopped. Empty when the routine
// could not start; stays safe to use after the routine ended.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    bool IsRunning() const;

  private:
    friend class Behaviour;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineTask> task) : _task(std::move(task)) {}
    std::weak_ptr<detail::RoutineTask> _task;
};

}  // namespace engine

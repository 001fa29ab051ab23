/*
 * Samples a clock once a frame and serves the frame's times from that sample. BeginFrame derives
 * the unscaled time and delta from the clock, then the scaled ones from the time scale, and the
 * getters convert the stored ticks to seconds. RealtimeSinceStartup alone asks the clock directly.
 */
#include "platform/engine/time.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/engine/real_clock.h"

namespace engine {
namespace {

// `unscaled` is measured from `firstFrame`, while `scaled` is a running sum of deltas, so a new
// scale affects later frames only.
struct TimeState {
    std::unique_ptr<Clock> clock = std::make_unique<RealClock>();
    bool started = false;
    Ticks firstFrame{0};
    Ticks unscaled{0};
    Ticks unscaledDelta{0};
    Ticks scaled{0};
    Ticks scaledDelta{0};
    float scale = 1.0f;
    std::int64_t frame = 0;
};

TimeState& TheTime() {
    static TimeState state;
    return state;
}

}  // namespace

float Time::DeltaTime() {
    return TicksToSeconds(TheTime().scaledDelta);
}
float Time::UnscaledDeltaTime() {
    return TicksToSeconds(TheTime().unscaledDelta);
}
float Time::CurrentTime() {
    return TicksToSeconds(TheTime().scaled);
}
float Time::UnscaledTime() {
    return TicksToSeconds(TheTime().unscaled);
}
float Time::RealtimeSinceStartup() {
    return TicksToSeconds(TheTime().clock->Now());
}
std::int64_t Time::FrameCount() {
    return TheTime().frame;
}
float Time::TimeScale() {
    return TheTime().scale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale becomes 0, so scaling cannot turn a delta backwards.
    TheTime().scale = scale < 0.0f ? 0.0f : scale;
}
Ticks Time::DeltaTicks() {
    return TheTime().scaledDelta;
}
Ticks Time::UnscaledDeltaTicks() {
    return TheTime().unscaledDelta;
}
Ticks Time::CurrentTicks() {
    return TheTime().scaled;
}
Ticks Time::UnscaledTicks() {
    return TheTime().unscaled;
}

Ticks Time::SecondsToTicks(float seconds) {
    // Positive infinity gives the longest wait; negative infinity and NaN give 0.
    if (!std::isfinite(seconds)) return seconds > 0 ? Ticks::max() : Ticks{0};
    char text[32];
    // Writes the shortest decimal that reads back as this float, then parses it as a double. 0.7f
    // gives 700000000 ticks, where widening it directly would give 699999988.
    auto written = std::to_chars(text, text + sizeof text, seconds);
    double decimal = seconds;
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, decimal);
    return Ticks(std::llround(decimal * 1e9));
}

float Time::TicksToSeconds(Ticks ticks) {
    return static_cast<float>(ticks.count() / 1e9);
}

void Time::SetClock(std::unique_ptr<Clock> clock) {
    auto& s = TheTime();
    // The scale outlives the reset; with `started` false again, the next frame is number 0.
    float scale = s.scale;
    s = TimeState{};
    s.clock = std::move(clock);
    s.scale = scale;
}

void Time::BeginFrame() {
    auto& s = TheTime();
    Ticks now = s.clock->NextFrame();
    if (!s.started) {
        s.started = true;
        s.firstFrame = now;
        s.frame = 0;
    } else {
        ++s.frame;
    }
    Ticks unscaled = now - s.firstFrame;
    s.unscaledDelta = unscaled - s.unscaled;
    s.unscaled = unscaled;
    // Scale 1 copies the integer delta without rounding. At 0.5, 16666667 ticks become 8333334.
    s.scaledDelta =
        s.scale == 1.0f
            ? s.unscaledDelta
            : Ticks(std::llround(static_cast<double>(s.unscaledDelta.count()) * s.scale));
    s.scaled += s.scaledDelta;
}

}  // namespace engine

#pragma once
// Time as the frame loop sampled it at the start of the current frame. Frames
// are numbered from 0; frame k of a virtual clock at f frames per second starts
// at k / f seconds. The first frame has a delta of 0, so `CurrentTime` is
// always the sum of the deltas.
//
// Frame time (`CurrentTime`, `DeltaTime`) is scaled by the time scale; the
// unscaled values are not. `RealtimeSinceStartup` reads the clock now (on the
// virtual clock: the current frame's start). Between frames every value keeps
// the last frame's reading; before the first frame they are all zero.
#include <cstdint>
#include <memory>

#include "platform/engine/clock.h"

namespace engine {

class Time {
  public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float CurrentTime();
    static float UnscaledTime();
    static float RealtimeSinceStartup();
    static std::int64_t FrameCount();  // the current frame's number

    // 1 is real time, 0 stops frame time (waits and tweens stand still).
    static float TimeScale();
    static void SetTimeScale(float scale);

    static Ticks DeltaTicks();
    static Ticks UnscaledDeltaTicks();
    static Ticks CurrentTicks();
    static Ticks UnscaledTicks();

    // Reads the float as the decimal it was written as (0.1f is 100 ms, not
    // 100.000001 ms), so a wait of a round number of frames never slips one.
    static Ticks SecondsToTicks(float seconds);
    static float TicksToSeconds(Ticks ticks);

    // Replaces the clock and starts time again from zero. The apps keep the
    // default real clock; tests get a virtual one through TestScene.
    static void SetClock(std::unique_ptr<Clock> clock);

  private:
    friend class FrameLoop;
    static void BeginFrame();
};

}  // namespace engine

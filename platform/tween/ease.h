#pragma once
// Easing curves: map a tween's linear progress (0 to 1) to the eased one.
// Every curve starts at exactly 0 and ends at exactly 1.
namespace tween {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,  // the default of every tween
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
};

float Evaluate(Ease ease, float t);

}  // namespace tween

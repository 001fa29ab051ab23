#pragma once
// How long a test waits for what it expects (an answer, a frame, a line of a
// child) before it calls it a hang. Never a measure of speed, which the
// benchmarks take: long enough for the sanitizers on two busy cores.
#include <chrono>

namespace testing_support {

inline constexpr std::chrono::seconds Patience{300};

// For the clients whose limits are given in whole seconds.
inline constexpr int PatienceSeconds = static_cast<int>(Patience.count());

}  // namespace testing_support

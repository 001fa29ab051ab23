#pragma once
// What this process moved over HTTP, headers and bodies, counted where its
// transfers end (the web worker, the backend's event streams): the figures a
// phone's data usage would show.
#include <cstdint>

namespace engine {

struct WebTrafficTotals {
    std::uint64_t bytesUp = 0;
    std::uint64_t bytesDown = 0;
};

class WebTraffic {
  public:
    // Any thread.
    static void Add(std::uint64_t bytesUp, std::uint64_t bytesDown);
    static WebTrafficTotals Totals();
};

}  // namespace engine

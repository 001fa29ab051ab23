#pragma once
// Names a tracked plane for as long as the session knows it; 0 is no plane.
#include <cstdint>

namespace ar {

struct TrackableId {
    std::uint64_t value = 0;

    bool IsValid() const { return value != 0; }
    bool operator==(const TrackableId&) const = default;
};

}  // namespace ar

#pragma once
// The system's share sheet. The desktop has none: it records what was shared
// and logs it, so the demo and the tests can show it. Main thread only.
#include <string>
#include <vector>

namespace device {

struct SharedText {
    std::string text;
    std::string title;
    bool operator==(const SharedText&) const = default;
};

class ShareSheet {
  public:
    static void Share(const std::string& text, const std::string& title);
    static const std::vector<SharedText>& Shared();
    static void Clear();
};

}  // namespace device

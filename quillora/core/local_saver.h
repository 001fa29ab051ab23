#pragma once
// The few values that must outlive a restart and steer the start-up decision:
// whether this is the first start, whether the tutorial is still due, and an
// album id that a push message or a link left for the next start. Kept in the
// device's preferences under the names of the members; every write is saved
// at once so that a scene reload or a crash right after it keeps it.
#include <cstdint>
#include <string>

namespace quillora {

class LocalSaver {
  public:
    enum class SaverVar : std::int32_t { FirstStart = 0, Tutorial = 1, Deeplink = 2 };

    // Only the two flags read the store (missing means true); others are false.
    static bool GetBool(SaverVar varTemp);
    // Stores 1 or 0 and saves. Always returns false, whatever was stored.
    static bool SetBool(SaverVar varTemp, bool value);

    static std::string GetString(SaverVar varTemp);  // "" when missing
    static void SetString(SaverVar varTemp, const std::string& value);
};

}  // namespace quillora

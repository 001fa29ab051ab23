#pragma once
// The device's regional format for numbers and dates. Defaults are the
// invariant ones ("." and "/"); a device profile of a comma-decimal region
// sets "," so that numbers turned into text here read as they would there.
#include <string>

namespace engine {

class NumberFormat {
  public:
    static std::string DecimalSeparator();
    static void SetDecimalSeparator(const std::string& separator);  // empty is refused

    // Between month, day and year of a short date.
    static std::string DateSeparator();
    static void SetDateSeparator(const std::string& separator);  // empty is refused

    // The shortest text that reads back as the same double, with the device's
    // decimal separator: 1.5 -> "1.5", 2 -> "2", 0.1 -> "0.1". Exponents of
    // -4 to 14 are written out in full, others as "1E+15" or "1E-05"; no group
    // separators. NaN and infinities give "NaN", "Infinity", "-Infinity".
    static std::string ToText(double value);
};

}  // namespace engine

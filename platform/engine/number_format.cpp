/*
 * Turns doubles into text using two separators shared by the whole process and guarded by one
 * mutex. ToText lets std::to_chars find the shortest round-trip digits, splits that result into
 * sign, digits and exponent, and lays the digits out again in fixed or scientific form. It fetches
 * the decimal separator through the locking getter, once per number, so a change made meanwhile
 * shows only in later texts.
 */
#include "platform/engine/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/engine/debug.h"

namespace engine {
namespace {

struct Separators {
    std::mutex mutex;
    std::string decimalSeparator = ".";
    std::string dateSeparator = "/";
};

Separators& TheSeparators() {
    static Separators state;
    return state;
}

// The member pointer picks the field, so both setters share one check and one lock. A refused
// separator leaves the old one in place.
void SetSeparator(std::string Separators::*field, const std::string& separator, const char* what) {
    if (separator.empty()) {
        Debug::LogError(std::string("NumberFormat: an empty ") + what + " separator was refused");
        return;
    }
    auto& state = TheSeparators();
    std::lock_guard lock(state.mutex);
    state.*field = separator;
}

// Scientific notation switches in where a fixed text would get long, at the
// same exponents as the platform's general format for doubles.
constexpr int kLowestFixedExponent = -4;
// Exclusive bound: 1e14 is still written out in full, 1e15 becomes "1E+15".
constexpr int kFirstScientificExponent = 15;

}  // namespace

// Returns a copy made under the lock; a reference could be read while another thread replaces the
// text.
std::string NumberFormat::DecimalSeparator() {
    auto& state = TheSeparators();
    std::lock_guard lock(state.mutex);
    return state.decimalSeparator;
}

void NumberFormat::SetDecimalSeparator(const std::string& separator) {
    SetSeparator(&Separators::decimalSeparator, separator, "decimal");
}

std::string NumberFormat::DateSeparator() {
    auto& state = TheSeparators();
    std::lock_guard lock(state.mutex);
    return state.dateSeparator;
}

void NumberFormat::SetDateSeparator(const std::string& separator) {
    SetSeparator(&Separators::dateSeparator, separator, "date");
}

std::string NumberFormat::ToText(double value) {
    // NaN and infinities must leave here, since their to_chars text has no exponent part to split
    // at. Negative zero goes on and gives "-0".
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

    // The shortest round-trip digits and their exponent, from "-d.ddde+XX".
    std::array<char, 64> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                std::chars_format::scientific);
    std::string scientific(buffer.data(), result.ptr);
    const bool negative = scientific.front() == '-';
    const auto e = scientific.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (scientific[i] != '.') digits += scientific[i];
    }
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    const std::string separator = DecimalSeparator();

    std::string text = negative ? "-" : "";
    if (exponent >= kLowestFixedExponent && exponent < kFirstScientificExponent) {
        // 0.00012 arrives as digits "12" with exponent -4, so three zeros go between the separator
        // and the digits.
        if (exponent < 0) {
            text += "0" + separator + std::string(static_cast<std::size_t>(-exponent - 1), '0') +
                    digits;
        } else {
            const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
            // 1200 has digits "12" and exponent 3: four integer digits, so two zeros are appended.
            // 1234.5 has five digits and is split after the fourth.
            if (digits.size() <= integerDigits) {
                text += digits + std::string(integerDigits - digits.size(), '0');
            } else {
                text += digits.substr(0, integerDigits) + separator + digits.substr(integerDigits);
            }
        }
        return text;
    }
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += separator + digits.substr(1);
    const int magnitude = std::abs(exponent);
    // The exponent has at least two digits: "1E-05", but "1E+100".
    text += std::string("E") + (exponent < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") +
            std::to_string(magnitude);
    return text;
}

}  // namespace engine

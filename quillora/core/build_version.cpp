#include "quillora/core/build_version.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "platform/engine/application.h"

namespace quillora {
namespace {

// A number stored by a comma-decimal device comes back with a comma.
std::optional<float> ParseVersion(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    const bool onlyDigitsAndPoints = std::all_of(
        text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    const auto points = std::count(text.begin(), text.end(), '.');
    if (!onlyDigitsAndPoints || points > 1 || text.size() == static_cast<std::size_t>(points)) {
        return std::nullopt;
    }
    float value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Too many digits for a float: huge when there is a whole part, else zero.
        const bool wholePart = std::any_of(text.begin(), std::find(text.begin(), text.end(), '.'),
                                           [](char c) { return c != '0'; });
        return wholePart ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

bool IsBuildVersionAtLeast(const std::string& inputValue) {
    const auto appVersion = ParseVersion(engine::Application::Version());
    const auto input = ParseVersion(inputValue);
    return appVersion && input && *appVersion >= *input;
}

}  // namespace quillora

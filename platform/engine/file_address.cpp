#include "platform/engine/file_address.h"

#include <cctype>
#include <optional>
#include <utility>

namespace engine {
namespace {

constexpr std::string_view Scheme = "file://";

std::optional<int> HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// A "%" that starts no escape stays as it is: raw paths may hold one.
std::string PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the percent sign, so a trailing "%4" is copied as
        // text. "%41" gives 4 * 16 + 1 = 65, the letter A.
        const bool escape = text[i] == '%' && i + 2 < text.size();
        auto high = escape ? HexValue(text[i + 1]) : std::nullopt;
        auto low = escape ? HexValue(text[i + 2]) : std::nullopt;
        if (high && low) {
            decoded.push_back(static_cast<char>(*high * 16 + *low));
            // The decoded character is not scanned again: "%2541" gives "%41", not "A".
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

}  // namespace

bool IsFileAddress(std::string_view address) {
    if (address.size() < Scheme.size()) return false;
    for (std::size_t i = 0; i < Scheme.size(); ++i) {
        // The cast matters because std::tolower does not accept negative char values.
        if (std::tolower(static_cast<unsigned char>(address[i])) != Scheme[i]) return false;
    }
    return true;
}

std::string FileAddress(const std::filesystem::path& path) {
    std::string address(Scheme);
    for (char c : path.string()) {
        if (c == '%') {
            address += "%25";
        } else {
            address += c;
        }
    }
    return address;
}

bool PathFromFileAddress(std::string_view address, std::filesystem::path& path,
                         std::string& error) {
    if (!IsFileAddress(address)) {
        error = "not a file address";
        return false;
    }
    auto rest = address.substr(Scheme.size());
    // Drops the host but keeps its slash, since the path must start with one.
    if (rest.starts_with("localhost/")) rest.remove_prefix(std::string_view("localhost").size());
    if (!rest.starts_with('/')) {
        error = "File address needs an absolute path: " + std::string(address);
        return false;
    }
    auto decoded = PercentDecode(rest);
    // Checked after decoding, because "%00" becomes a NUL only there.
    if (decoded.find('\0') != std::string::npos) {
        error = "File address holds a NUL character: " + std::string(address);
        return false;
    }
    path = std::move(decoded);
    return true;
}

}  // namespace engine

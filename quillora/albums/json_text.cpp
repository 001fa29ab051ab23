/*
 * Builds quoted JSON strings one code point at a time, escaping what is not printable ASCII as
 * UTF-16 units.
 */
#include "quillora/albums/json_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/engine/utf8.h"

namespace quillora {
namespace {

void AppendUnit(std::string& out, std::uint32_t unit) {
    char buffer[11];  // room for any 32-bit unit, though callers pass 16-bit ones
    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit));
    out += buffer;
}

}  // namespace

std::string JsonQuoted(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t at = 0; at < text.size();) {
        // Moves `at` past the code point it read, which is what ends the loop.
        const char32_t c = engine::NextCodePoint(text, at);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x10000) {
            AppendUnit(out, c);
        } else {
            const char32_t offset = c - 0x10000;
            AppendUnit(out, 0xD800 + (offset >> 10));
            AppendUnit(out, 0xDC00 + (offset & 0x3FF));
        }
    }
    out += '"';
    return out;
}

}  // namespace quillora

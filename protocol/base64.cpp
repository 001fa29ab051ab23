/*
 * Turns bytes into base64 text in two alphabets and reads the URL-safe one back. Both encoders
 * share one routine that packs three bytes into a 24-bit number and cuts it into four 6-bit
 * indexes. The decoder collects 6 bits per character and hands out a byte whenever 8 are there.
 */
#include "protocol/base64.h"

#include <array>
#include <cstdint>

namespace protocol {
namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Encode(std::string_view bytes, const char* alphabet, bool pad) {
    std::string out;
    // Rounded up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16 |
                          static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                          static_cast<std::uint8_t>(bytes[i + 2]);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += alphabet[n >> 6 & 63];
        out += alphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 0) return out;
    // The missing bytes count as zero bits: the single byte "M" (77) gives indexes 19 and 16, so
    // "TQ".
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    if (rest == 2) out += alphabet[n >> 6 & 63];
    if (pad) out.append(3 - rest, '=');
    return out;
}

}  // namespace

std::string Base64UrlEncode(std::string_view bytes) {
    return Encode(bytes, kUrl, false);
}

std::string Base64Encode(std::string_view bytes) {
    return Encode(bytes, kStandard, true);
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
    // One character left over carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::array<int, 256> values{};
    values.fill(-1);
    for (int v = 0; v < 64; ++v) values[static_cast<unsigned char>(kUrl[v])] = v;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : text) {
        int v = values[c];
        if (v < 0) return std::nullopt;
        buffer = buffer << 6 | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(buffer >> bits & 0xFF);
        }
    }
    // 0, 2 or 4 bits are left: "TQ" leaves 0000 and passes, "TR" leaves 0001 and is refused.
    if ((buffer & ((1U << bits) - 1)) != 0) return std::nullopt;
    return out;
}

}  // namespace protocol

/*
 * Decodes UTF-8 one sequence at a time; counting, cutting and checking all rest on ReadSequence.
 * NextCodePoint always moves forward, even over bad bytes, so the loops built on it end.
 * IsValidUtf8 asks ReadSequence directly, because the replacement character alone would not tell a
 * bad byte from an encoded U+FFFD.
 */
#include "protocol/utf8.h"

namespace protocol {
namespace {

// Bytes of the well-formed sequence at `at` and its code point; a length of 0
// when the sequence is ill-formed.
struct Sequence {
    std::size_t length;
    char32_t codePoint;
};

// `at` must be less than text.size(): the lead byte is read unchecked.
Sequence ReadSequence(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {1, lead};
    // The leading one bits give the length: 110 is two, 1110 three, 11110 four. A continuation
    // byte matches none.
    const std::size_t length = (lead >> 5) == 0x06   ? 2
                               : (lead >> 4) == 0x0E ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || at + length > text.size()) return {0, 0};
    // Drops the length marker: for two bytes the mask is 0x7F >> 2 = 0x1F.
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {0, 0};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The smallest code point that needs each length: C0 80 decodes to 0, below 0x80, so it is
    // refused.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kShortest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {0, 0};
    }
    return {length, codePoint};
}

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const Sequence sequence = ReadSequence(text, at);
    if (sequence.length == 0) {
        // One byte only, so a good character right after a broken sequence survives: E2 82 41
        // reads as two replacements and "A".
        ++at;
        return kReplacementCharacter;
    }
    at += sequence.length;
    return sequence.codePoint;
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); NextCodePoint(text, at)) ++count;
    return count;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) units += NextCodePoint(text, at) > 0xFFFF ? 2 : 1;
    return units;
}

std::string Utf8Truncate(std::string_view text, std::size_t characters) {
    std::size_t at = 0;
    for (std::size_t count = 0; count < characters && at < text.size(); ++count) {
        NextCodePoint(text, at);
    }
    // Ill-formed bytes are copied as they are, not replaced.
    return std::string(text.substr(0, at));
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Sequence sequence = ReadSequence(text, at);
        if (sequence.length == 0) return false;
        at += sequence.length;
    }
    return true;
}

}  // namespace protocol

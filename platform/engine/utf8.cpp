/*
 * Counts and cuts UTF-8 text by character. Both functions advance by SequenceLength, which reads
 * the length from the lead byte and falls back to one byte for a malformed or cut-off sequence, so
 * the walk moves forward and stays inside the text.
 */
#include "platform/engine/utf8.h"

namespace engine {
namespace {

// Bytes taken by the character starting at `at`.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 1;
    if (at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) >> 6) != 0x2) return 1;
    }
    return length;
}

}  // namespace

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += SequenceLength(text, at)) ++count;
    return count;
}

// Cuts only between sequences: for characters of 1, 2 and 1 bytes, a limit of 2 keeps 3 bytes.
std::string Utf8Truncate(std::string_view text, std::size_t characters) {
    std::size_t at = 0;
    for (std::size_t count = 0; count < characters && at < text.size(); ++count) {
        at += SequenceLength(text, at);
    }
    return std::string(text.substr(0, at));
}

}  // namespace engine

/*
 * Checks counting, validation, decoding and truncation of UTF-8, with the same rule for broken
 * input throughout: a byte that is not part of a well-formed sequence counts as one character.
 * Counting, decoding and truncating must agree on this, or a length would not match the text cut
 * to it.
 */
#include "protocol/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace protocol {
namespace {

TEST(Utf8Test, EveryIllFormedByteIsOneCharacter) {
    struct Case {
        std::string text;
        std::size_t characters;
        std::size_t utf16Units;
        bool valid;
    };
    // A cut-off sequence is not merged into one unit: "\xe2\x82" gives 2 in both counts. Only the
    // emoji tells the counts apart, as it needs a surrogate pair in UTF-16.
    const Case cases[] = {
        {"", 0, 0, true},
        {"abc", 3, 3, true},
        {"\xc3\xa9t\xc3\xa9", 3, 3, true},  // two bytes each
        {"\xe2\x82\xac", 1, 1, true},       // euro sign, three bytes
        {"\xf0\x9f\x98\x80", 1, 2, true},   // emoji past U+FFFF
        {"\xef\xbf\xbd", 1, 1, true},       // an encoded U+FFFD is fine
        {"\x80x", 2, 2, false},             // stray continuation
        {"\xc0\x80", 2, 2, false},          // overlong NUL
        {"\xe0\x80\xaf", 3, 3, false},      // overlong "/"
        {"\xed\xa0\x80", 3, 3, false},      // a surrogate
        {"\xf4\x90\x80\x80", 4, 4, false},  // past U+10FFFF
        {"\xe2\x82", 2, 2, false},          // cut short at the end
        {"\xe2\x82x", 3, 3, false},         // cut short before a letter
        {"\xff\xfe", 2, 2, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8Length(c.text), c.characters) << c.text;
        EXPECT_EQ(Utf16Length(c.text), c.utf16Units) << c.text;
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
    }
}

TEST(Utf8Test, DecodingYieldsCodePointsAndReplacements) {
    const std::string text = "a\xc3\xa9\xf0\x9f\x98\x80\xc0\x80";
    std::u32string decoded;
    // NextCodePoint moves the index itself. It has to advance on broken bytes too, or this loop
    // would never end.
    for (std::size_t at = 0; at < text.size();) decoded += NextCodePoint(text, at);
    EXPECT_EQ(decoded,
              (std::u32string{U'a', 0xE9, 0x1F600, kReplacementCharacter, kReplacementCharacter}));
}

TEST(Utf8Test, TruncationNeverCutsACharacterInHalf) {
    // The literal is split because a hex escape takes in following hex digits, and "b" is one.
    const std::string text =
        "\xf0\x9f\x98\x80"
        "b\xc3\xa9";
    EXPECT_EQ(Utf8Truncate(text, 0), "");
    EXPECT_EQ(Utf8Truncate(text, 1), "\xf0\x9f\x98\x80");
    EXPECT_EQ(Utf8Truncate(text, 2),
              "\xf0\x9f\x98\x80"
              "b");
    // A limit beyond the three characters returns the text whole.
    EXPECT_EQ(Utf8Truncate(text, 9), text);
    EXPECT_EQ(Utf8Truncate("\xe2\x82x", 1), "\xe2");
}

}  // namespace
}  // namespace protocol

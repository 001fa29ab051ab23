/*
 * Pins the rules for database keys and for percent encoding: which keys are valid, how a path
 * splits into them, how they sort, and which characters are escaped. The helpers are called
 * directly, without a shared fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/database_keys.h"
#include "protocol/percent_encoding.h"

namespace protocol {
namespace {

TEST(DatabaseKeysTest, ValidKeys) {
    struct Case {
        std::string key;
        bool valid;
    };
    // The runs of 768 and 769 letters mark the length limit. The last key gives its length, since
    // a plain literal would stop at the NUL and test the valid key "a".
    const Case cases[] = {
        {"demo_album2", true},
        {"-Nabc_DEF", true},
        {"ünïcode", true},
        {std::string(768, 'k'), true},
        {std::string(769, 'k'), false},
        {"", false},
        {"a.b", false},
        {"a$", false},
        {"#", false},
        {"[x]", false},
        {"a/b", false},
        {"..", false},
        {std::string("a\nb"), false},
        {std::string("a\x7f"), false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidKey(c.key), c.valid) << c.key;
}

TEST(DatabaseKeysTest, SplitPathIgnoresEmptySegmentsAndRefusesBadOnes) {
    std::vector<std::string> keys;
    EXPECT_TRUE(SplitPath("/users//u1/linked_albums/", keys));
    EXPECT_EQ(keys, (std::vector<std::string>{"users", "u1", "linked_albums"}));
    // The vector still holds three keys from the call before, so this also proves that old content
    // is cleared.
    EXPECT_TRUE(SplitPath("/", keys));
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(SplitPath("albums/../users", keys));
    std::string deep;
    // The single segments are valid, so only their number, 32, can cause the refusal.
    for (int i = 0; i < 32; ++i) deep += "k/";
    EXPECT_FALSE(SplitPath(deep, keys));
}

TEST(DatabaseKeysTest, IntegerKeysComeFirstByNumberThenBytes) {
    // "01" and 2147483648 sort as text: one has a leading zero, the other is just past the signed
    // 32-bit range.
    std::vector<std::string> keys = {"b", "10", "2", "-3", "a", "01", "1", "2147483648", "B"};
    std::sort(keys.begin(), keys.end(), KeyLess);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"-3", "1", "2", "10", "01", "2147483648", "B", "a", "b"}));
}

TEST(PercentEncodingTest, EncodesAllButUnreservedAndDecodesBack) {
    EXPECT_EQ(PercentEncode("albums/x y/1.jpg~"), "albums%2Fx%20y%2F1.jpg~");
    EXPECT_EQ(PercentDecode("albums%2Fx%20y%2f1.jpg+"), "albums/x y/1.jpg+");
    EXPECT_EQ(PercentDecode("bad%2"), std::nullopt);
    EXPECT_EQ(PercentDecode("bad%zz"), std::nullopt);
}

}  // namespace
}  // namespace protocol

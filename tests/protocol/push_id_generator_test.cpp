/*
 * Checks IDs made of eight time characters and twelve random ones. Calls in the same or an earlier
 * millisecond must still sort after the ID before them, so the generator keeps state between calls
 * and the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/push_id_generator.h"

namespace protocol {
namespace {

TEST(PushIdGeneratorTest, TimePrefixThenRandomAndStrictlyIncreasing) {
    PushIdGenerator generator;
    std::array<std::uint8_t, 12> random{};
    random.fill(0);
    // Digit 62 is "y", one short of the last letter "z", so the second ID ends in "z" and the
    // third has to carry.
    random[11] = 62;
    std::string first = generator.Next(0, random);
    EXPECT_EQ(first, "--------" + std::string(11, '-') + "y");
    // Same millisecond: +1 from the right, carrying over the last alphabet letter.
    std::string second = generator.Next(0, random);
    EXPECT_EQ(second.substr(8), std::string(11, '-') + "z");
    std::string third = generator.Next(0, random);
    EXPECT_EQ(third.substr(8), std::string(10, '-') + "0-");
    // The clock going back keeps the order.
    std::string fourth = generator.Next(-5, random);
    EXPECT_EQ(fourth.substr(8), std::string(10, '-') + "00");
    std::vector<std::string> ids = {first, second, third, fourth};
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(PushIdGeneratorTest, TimeIsEightBase64DigitsMostSignificantFirst) {
    PushIdGenerator generator;
    std::array<std::uint8_t, 12> random{};
    // 64 * 64 + 2 has the base-64 digits 1, 0, 2, written "0", "-", "1" because the alphabet
    // starts with "-"; five leading zeros fill the prefix.
    std::string id = generator.Next(64 * 64 + 2, random);
    EXPECT_EQ(id.size(), 20u);
    EXPECT_EQ(id.substr(0, 8), "-----0-1");
}

}  // namespace
}  // namespace protocol

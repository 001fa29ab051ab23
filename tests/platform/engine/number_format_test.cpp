/*
 * Checks the text made from doubles: exact spellings from a table, then a round trip over many
 * random bit patterns, then the rules for the separators. The separators are static settings
 * shared by the whole process, so the fixture puts them back after each test.
 */
#include "platform/engine/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/engine/debug.h"

namespace engine {
namespace {

class NumberFormatTest : public ::testing::Test {
  protected:
    ~NumberFormatTest() override {
        NumberFormat::SetDecimalSeparator(".");
        NumberFormat::SetDateSeparator("/");
    }
};

TEST_F(NumberFormatTest, PrintsTheShortestTextThatReadsBack) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Each value with its text under either separator. Fixed notation is used down to 0.0001, and
    // 0.00001 becomes 1E-05 with a two-digit exponent. At the upper end 123456789012345.6 is still
    // fixed, while 1e15 is not. Negative zero keeps its sign.
    const struct {
        double value;
        const char* point;
        const char* comma;
    } cases[] = {
        {1.5, "1.5", "1,5"},
        {2, "2", "2"},
        {0.1, "0.1", "0,1"},
        {0, "0", "0"},
        {-0.0, "-0", "-0"},
        {-3.25, "-3.25", "-3,25"},
        {100, "100", "100"},
        {1.0 / 3, "0.3333333333333333", "0,3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004", "0,30000000000000004"},
        {0.0001, "0.0001", "0,0001"},
        {0.00001, "1E-05", "1E-05"},
        {0.000012, "1.2E-05", "1,2E-05"},
        {123456789012345.6, "123456789012345.6", "123456789012345,6"},
        {1e15, "1E+15", "1E+15"},
        {2.5e20, "2.5E+20", "2,5E+20"},
        {-1e-300, "-1E-300", "-1E-300"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308", "1,7976931348623157E+308"},
        {std::nan(""), "NaN", "NaN"},
        {inf, "Infinity", "Infinity"},
        {-inf, "-Infinity", "-Infinity"},
    };
    for (const auto& c : cases) {
        NumberFormat::SetDecimalSeparator(".");
        EXPECT_EQ(NumberFormat::ToText(c.value), c.point);
        NumberFormat::SetDecimalSeparator(",");
        EXPECT_EQ(NumberFormat::ToText(c.value), c.comma);
    }
}

TEST_F(NumberFormatTest, EveryFiniteDoubleReadsBackExactly) {
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 bits(42);
    for (int i = 0; i < 20000; ++i) {
        double value = 0;
        const auto raw = bits();
        // Copying raw bits reaches tiny and huge exponents that a uniform range of values would
        // hardly touch.
        std::memcpy(&value, &raw, sizeof value);
        // NaN is unequal to itself, so it could not pass the comparison below.
        if (!std::isfinite(value)) continue;
        // Spread over the fixed range as well as over the whole exponent range.
        if (i % 2 == 0) value = std::fmod(value, 1e16);
        const auto text = NumberFormat::ToText(value);
        // Compared without tolerance: one lost digit would read back as a neighbouring double.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
}

TEST_F(NumberFormatTest, SeparatorsAreSettableButNeverEmpty) {
    EXPECT_EQ(NumberFormat::DecimalSeparator(), ".");
    EXPECT_EQ(NumberFormat::DateSeparator(), "/");
    // Moved away from the default first, so that the refusal below is seen to keep the current
    // value and not to restore "/".
    NumberFormat::SetDateSeparator(".");
    LogCapture log;
    NumberFormat::SetDecimalSeparator("");
    NumberFormat::SetDateSeparator("");
    EXPECT_EQ(NumberFormat::DecimalSeparator(), ".");
    EXPECT_EQ(NumberFormat::DateSeparator(), ".");
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"NumberFormat: an empty decimal separator was refused",
                                        "NumberFormat: an empty date separator was refused"}));
}

}  // namespace
}  // namespace engine

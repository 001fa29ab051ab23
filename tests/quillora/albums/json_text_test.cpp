/*
 * Pins the exact text that JsonQuoted returns, byte by byte for awkward input, and then lets a
 * standard JSON parser confirm that valid text survives the round trip.
 */
#include "quillora/albums/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace quillora {
namespace {

TEST(JsonTextTest, OnlyPrintableAsciiStaysAsItIs) {
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"", R"("")"},
        {"https://q.app/a?b=c&d=/e", R"("https://q.app/a?b=c&d=/e")"},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"a\nb\tc\x01\x7f", R"("a\u000ab\u0009c\u0001\u007f")"},
        {"caf\xc3\xa9 \xe2\x82\xac", R"("caf\u00e9 \u20ac")"},
        {"\xf0\x9f\x98\x80", R"("\ud83d\ude00")"},
        // Malformed UTF-8: a lone byte, a cut sequence, an overlong "/", a surrogate.
        {"a\xff"
         "b",
         R"("a\ufffdb")"},
        {"\xe2\x82", R"("\ufffd\ufffd")"},
        {"\xc0\xaf", R"("\ufffd\ufffd")"},
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonQuoted(c.text), c.quoted) << c.text;
    }
}

TEST(JsonTextTest, ValidTextReadsBackUnchanged) {
    // The literal is split after \x1f because a hex escape would take the following "e" as another
    // digit.
    const std::string text =
        "T\"i\\t\nl\x1f"
        "e \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    EXPECT_EQ(nlohmann::json::parse(JsonQuoted(text)).get<std::string>(), text);
}

}  // namespace
}  // namespace quillora

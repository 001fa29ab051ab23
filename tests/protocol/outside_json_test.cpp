/*
 * Checks that JSON from outside is refused when it is malformed or nested deeper than
 * kMaxJsonDepth. Nested builds texts exactly at the limit and one level past it, and much longer
 * bracket runs stand for input that could exhaust the stack of a recursive parser.
 */
#include "protocol/outside_json.h"

#include <gtest/gtest.h>

#include <string>

namespace protocol {
namespace {

// Depth 2 gives [[1]] for brackets and {"k":{"k":1}} for braces; depth 0 gives the inner text
// alone.
std::string Nested(int depth, char open, char close, const std::string& inner = "1") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open == '{' ? std::string("{\"k\":") : "[";
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(OutsideJsonTest, NestingPastTheLimitIsRefusedWhileParsing) {
    const struct {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"arrays at the limit", Nested(kMaxJsonDepth, '[', ']'), true},
        {"arrays past it", Nested(kMaxJsonDepth + 1, '[', ']'), false},
        {"objects at the limit", Nested(kMaxJsonDepth, '{', '}'), true},
        {"objects past it", Nested(kMaxJsonDepth + 1, '{', '}'), false},
        {"a body of brackets", std::string(100000, '[') + std::string(100000, ']'), false},
        {"unclosed brackets", std::string(100000, '['), false},
        {"malformed", "{\"a\":", false},
        {"a flat record", R"({"title":"Ann","pages":[1,2,3]})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = ParseJson(c.text);
        // A refusal comes back as a discarded value, not as an exception.
        EXPECT_EQ(!value.is_discarded(), c.accepted);
        if (c.accepted) {
            EXPECT_FALSE(value.dump().empty());  // copy and dump are safe
        }
    }
}

}  // namespace
}  // namespace protocol

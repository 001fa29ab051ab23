#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/multipart_related.h"

namespace {

using server::MultipartReader;

struct Collected {
    std::vector<std::string> types;
    std::vector<std::string> bodies;
};

// Feeds `body` in pieces of `piece` bytes, as a network would split it.
bool Read(const std::string& body, std::size_t piece, Collected& collected) {
    MultipartReader reader(
        "b0undary",
        [&](std::size_t, const std::string& type) {
            collected.types.push_back(type);
            collected.bodies.emplace_back();
            return true;
        },
        [&](std::size_t part, std::string_view bytes) {
            collected.bodies[part].append(bytes);
            return true;
        });
    for (std::size_t at = 0; at < body.size(); at += piece) {
        if (!reader.Feed(std::string_view(body).substr(at, piece))) return false;
    }
    return reader.Finished();
}

TEST(MultipartReader, PartsComeWholeHoweverTheBodyIsSplit) {
    // The file's bytes hold near-delimiters: a line break and dashes, and the
    // boundary without its leading line break.
    const std::string file = "ab\r\n--b0undar\r\n-x--b0undary";
    const std::string body =
        "--b0undary\r\nContent-Type: application/json\r\n\r\n{\"name\":\"a\"}"
        "\r\n--b0undary\r\ncontent-type: image/jpeg\r\n\r\n" +
        file + "\r\n--b0undary--\r\n";
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, body.size()}) {
        Collected collected;
        ASSERT_TRUE(Read(body, piece, collected)) << piece;
        EXPECT_EQ(collected.types, (std::vector<std::string>{"application/json", "image/jpeg"}));
        EXPECT_EQ(collected.bodies, (std::vector<std::string>{R"({"name":"a"})", file})) << piece;
    }
}

TEST(MultipartReader, MalformedBodiesAreRefused) {
    const std::string cases[] = {
        "--b0undary\r\nContent-Type: a\r\n\r\nno closing delimiter",
        "--b0undary junk\r\n\r\nx\r\n--b0undary--",
        "--b0undary\r\n" + std::string(20000, 'h'),
        "no delimiter at all",
    };
    for (const auto& body : cases) {
        Collected collected;
        EXPECT_FALSE(Read(body, 3, collected)) << body.substr(0, 40);
    }
}

}  // namespace

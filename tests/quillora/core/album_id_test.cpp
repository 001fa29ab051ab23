/*
 * Runs a table of ids through IsSafeAlbumId and prints the id of a row that fails.
 */
#include "quillora/core/album_id.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora {
namespace {

TEST(AlbumIdTest, OnlyIdsThatCanBeAKeyAndAFolderNameAreSafe) {
    // The longest id allowed has 768 characters. The row with a zero byte passes its length of 3,
    // because the string would otherwise end after the first letter.
    const struct {
        std::string id;
        bool safe;
    } cases[] = {
        {"-NqX3b_Zk9aA1b2C3d4E", true},
        {"demo", true},
        {"with space", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"a.b", false},
        {"a#b", false},
        {"a$b", false},
        {"a[0]", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"a\x7f", false},
        {std::string(768, 'x'), true},
        {std::string(769, 'x'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeAlbumId(c.id), c.safe) << c.id;
    }
}

}  // namespace
}  // namespace quillora

#include "quillora/app/album_link_parser.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(AlbumLinkParserTest, FindsTheIdInTheQueryOrElseInTheLastPathSegment) {
    const struct {
        std::string url;
        std::optional<std::string> id;
    } cases[] = {
        {"https://quillora.app/album?albumid=-NaB3xYz", "-NaB3xYz"},
        {"https://quillora.app/album?ALBUMID=-NaB3xYz", "-NaB3xYz"},
        {"https://quillora.app/album?AlbumId=abc&x=1", "abc"},
        {"https://quillora.app/album?x=1&&albumid=abc", "abc"},
        // An empty value or a second "=" makes the piece useless; later ones still count.
        {"https://quillora.app/album?albumid=&albumid=abc", "abc"},
        {"https://quillora.app/album?albumid=a=b&albumid=abc", "abc"},
        {"https://quillora.app/album?albumid=a=b", std::nullopt},
        {"https://quillora.app/album?albumid", std::nullopt},
        // Only the part after the last "?" is read.
        {"https://quillora.app/album?albumid=first?x=1", std::nullopt},
        {"https://quillora.app/album?x=1?albumid=second", "second"},
        {"https://quillora.app/album?albumid=abc#albumid=other", "abc"},
        // The first usable pair wins.
        {"https://quillora.app/album?albumid=one&albumid=two", "one"},
        // Path segment form, used when the query gives nothing.
        {"https://quillora.app/albumid=abc", "abc"},
        {"https://quillora.app/a/b/AlbumID=abc", "abc"},
        {"https://quillora.app/albumid=abc?x=1", "abc"},
        {"https://quillora.app/albumid=abc/", std::nullopt},
        {"https://quillora.app/album/?x=1", std::nullopt},
        {"https://quillora.app/albumid=a=b", std::nullopt},
        {"https://quillora.app", std::nullopt},
        {"https://albumid=host/", std::nullopt},  // the host is not a path segment
        // Taken as written: no decoding, no trimming.
        {"https://quillora.app/album?albumid=a%2Fb", "a%2Fb"},
        {"https://quillora.app/album?albumid=a+b", "a+b"},
        {"", std::nullopt},
        {"albumid=abc", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindAlbumIdInLink(c.url), c.id) << c.url;
    }
}

}  // namespace
}  // namespace quillora

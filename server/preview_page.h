#pragma once
// The web page a short link opens: the link's social texts as title, description
// and image (for people and for the previews chat apps draw), the long link as
// the way on, and the store buttons. Every text is HTML-escaped; it came from
// whoever made the link.
#include <string>
#include <string_view>

#include "server/link_store.h"

namespace server {

std::string EscapeHtml(std::string_view text);

// The app's pages in the two stores, for people who open a link without the app.
struct StoreLinks {
    std::string appStore = "https://apps.apple.com/app/id1000000000";
    std::string playStore = "https://play.google.com/store/apps/details?id=app.quillora";
};

// The album id of a long link ("...?albumid=<id>"), or "" when it names none
// or one with characters no album id has.
std::string AlbumIdOfLink(std::string_view link);

// `redirect`: the page also moves on to the long link by itself.
// `albumId`: the page turns into the album's flip-book where scripts run
// (web/book.js reads the record); without scripts it stays the plain preview.
std::string PreviewPage(const ShortLink& link, bool redirect, const StoreLinks& stores,
                        std::string_view albumId = {});
std::string MissingLinkPage();

}  // namespace server

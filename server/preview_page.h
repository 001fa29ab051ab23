#pragma once
// The web page a short link opens: the link's social texts as title, description
// and image (for people and for the previews chat apps draw), and the long link
// as the way on. Every text is HTML-escaped; it came from whoever made the link.
#include <string>
#include <string_view>

#include "server/link_store.h"

namespace server {

std::string EscapeHtml(std::string_view text);

// `redirect`: the page also moves on to the long link by itself.
std::string PreviewPage(const ShortLink& link, bool redirect);
std::string MissingLinkPage();

}  // namespace server

/*
 * Builds the HTML page for a short link as one string and finds the album a long link points to.
 * AlbumIdOfLink gives either a checked id or an empty string, and PreviewPage's albumId follows
 * the same convention: empty means a page without the flip-book. Link texts, the album id and the
 * store addresses go through EscapeHtml before they join the markup. No function keeps state
 * between calls.
 */
#include "server/preview_page.h"

#include <algorithm>
#include <cctype>

namespace server {

// Works through the text once, byte by byte, so the '&' of an entity just written is not escaped
// again: a<b & c becomes a&lt;b &amp; c. Both kinds of quote are covered, so the result also fits
// inside a quoted attribute. Bytes of multi-byte UTF-8 characters pass unchanged.
std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Walks the query pair by pair. For "x?lang=en&AlbumID=ab-1" it skips lang, lowers the second key
// to "albumid" and returns "ab-1". Values are not percent-decoded, so "a%20b" fails the character
// check and gives "".
std::string AlbumIdOfLink(std::string_view link) {
    const auto query = link.find('?');
    if (query == std::string_view::npos) return "";
    std::string_view rest = link.substr(query + 1);
    while (!rest.empty()) {
        const auto end = rest.find('&');
        std::string_view pair = rest.substr(0, end);
        // An empty rest after the last pair is what ends the loop.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        std::string key(pair.substr(0, equals));
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (key != "albumid") continue;
        std::string_view id = pair.substr(equals + 1);
        // Database keys: letters, digits, '-' and '_'; anything else names no album.
        const bool plain = !id.empty() && id.size() <= 128 &&
                           std::all_of(id.begin(), id.end(), [](unsigned char c) {
                               return std::isalnum(c) || c == '-' || c == '_';
                           });
        // The first albumid decides: when its value is unfit, a later one is not looked at.
        return plain ? std::string(id) : "";
    }
    return "";
}

std::string PreviewPage(const ShortLink& link, bool redirect, const StoreLinks& stores,
                        std::string_view albumId) {
    // These four are escaped once here and then used as they are in both text and attributes;
    // escaping them again would show entities to the reader. A link without a title is shown under
    // its own address.
    std::string title = EscapeHtml(link.title.empty() ? link.link : link.title);
    std::string description = EscapeHtml(link.description);
    std::string image = EscapeHtml(link.image);
    std::string target = EscapeHtml(link.link);
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<title>" + title + "</title>\n";
    page += "<meta property=\"og:title\" content=\"" + title + "\">\n";
    page += "<meta property=\"og:description\" content=\"" + description + "\">\n";
    if (!image.empty()) page += "<meta property=\"og:image\" content=\"" + image + "\">\n";
    page += "<meta property=\"og:url\" content=\"" + target + "\">\n";
    if (redirect) page += "<meta http-equiv=\"refresh\" content=\"0; url=" + target + "\">\n";
    page += "<link rel=\"stylesheet\" href=\"/web/book.css\">\n";
    if (!albumId.empty()) page += "<script src=\"/web/book.js\" defer></script>\n";
    page += "</head>\n<body>\n<main id=\"preview\">\n<h1>" + title + "</h1>\n";
    if (!description.empty()) page += "<p>" + description + "</p>\n";
    if (!image.empty())
        page += "<p><img class=\"preview-image\" src=\"" + image + "\" alt=\"\"></p>\n";
    page += "<p><a href=\"" + target + "\">Open</a></p>\n</main>\n";
    // The section starts hidden and carries the id for the script, which the head loads under the
    // same condition, so the two must change together.
    if (!albumId.empty()) {
        page +=
            "<section id=\"book\" data-album=\"" + EscapeHtml(albumId) + "\" hidden></section>\n";
    }
    page += "<nav class=\"stores\">\n<a class=\"store\" id=\"app-store\" href=\"" +
            EscapeHtml(stores.appStore) + "\">Download for iOS</a>\n";
    page += "<a class=\"store\" id=\"play-store\" href=\"" + EscapeHtml(stores.playStore) +
            "\">Download for Android</a>\n</nav>\n</body>\n</html>\n";
    return page;
}

std::string MissingLinkPage() {
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Link not "
           "found</title>\n</head>\n<body>\n<h1>Link not found</h1>\n<p>This link does not "
           "exist.</p>\n</body>\n</html>\n";
}

}  // namespace server

#include "server/preview_page.h"

namespace server {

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

std::string PreviewPage(const ShortLink& link, bool redirect) {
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
    page += "</head>\n<body>\n<h1>" + title + "</h1>\n";
    if (!description.empty()) page += "<p>" + description + "</p>\n";
    if (!image.empty())
        page += "<p><img src=\"" + image + "\" alt=\"\" style=\"max-width:100%\"></p>\n";
    page += "<p><a href=\"" + target + "\">Open</a></p>\n</body>\n</html>\n";
    return page;
}

std::string MissingLinkPage() {
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Link not "
           "found</title>\n</head>\n<body>\n<h1>Link not found</h1>\n<p>This link does not "
           "exist.</p>\n</body>\n</html>\n";
}

}  // namespace server

#include "server/multipart_related.h"

#include <cctype>

namespace server {
namespace {

std::string Lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

std::string Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::optional<std::string> Boundary(std::string_view contentType) {
    std::string lowered = Lower(contentType);
    auto at = lowered.find("boundary=");
    if (at == std::string::npos) return std::nullopt;
    std::string_view value = contentType.substr(at + 9);
    value = value.substr(0, value.find(';'));
    std::string boundary = Trim(value);
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') {
        boundary = boundary.substr(1, boundary.size() - 2);
    }
    if (boundary.empty()) return std::nullopt;
    return boundary;
}

std::optional<MimePart> ParsePart(std::string_view part) {
    auto headersEnd = part.find("\r\n\r\n");
    if (headersEnd == std::string_view::npos) return std::nullopt;
    MimePart parsed;
    std::string_view headers = part.substr(0, headersEnd);
    while (!headers.empty()) {
        auto end = headers.find("\r\n");
        std::string_view line = headers.substr(0, end);
        headers = end == std::string_view::npos ? std::string_view{} : headers.substr(end + 2);
        auto colon = line.find(':');
        if (colon != std::string_view::npos &&
            Lower(Trim(line.substr(0, colon))) == "content-type") {
            parsed.contentType = Trim(line.substr(colon + 1));
        }
    }
    parsed.body = part.substr(headersEnd + 4);
    return parsed;
}

}  // namespace

std::optional<std::vector<MimePart>> ParseMultipartRelated(std::string_view contentType,
                                                           std::string_view body) {
    auto boundary = Boundary(contentType);
    if (!boundary) return std::nullopt;
    std::string delimiter = "--" + *boundary;
    auto start = body.find(delimiter);
    if (start == std::string_view::npos) return std::nullopt;
    std::vector<MimePart> parts;
    std::size_t cursor = start + delimiter.size();
    std::string separator = "\r\n" + delimiter;
    for (;;) {
        if (body.substr(cursor, 2) == "--") return parts;  // the closing delimiter
        if (body.substr(cursor, 2) != "\r\n") return std::nullopt;
        cursor += 2;
        auto next = body.find(separator, cursor);
        if (next == std::string_view::npos) return std::nullopt;
        auto part = ParsePart(body.substr(cursor, next - cursor));
        if (!part) return std::nullopt;
        parts.push_back(*part);
        cursor = next + separator.size();
    }
}

}  // namespace server

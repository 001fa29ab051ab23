/*
 * Takes an opened address apart with string views and returns the first album id found, looking in
 * the query before the path. Split cuts the address into path and query, SplitDroppingEmpty breaks
 * the query into pairs, and AlbumIdOfPair tests each pair and, at the end, the last path segment.
 * The id is copied into a string only on a match, so the result doesn't depend on the caller's
 * buffer.
 */
#include "quillora/app/album_link_parser.h"

#include <algorithm>
#include <vector>

namespace quillora {
namespace {

// Must stay lower case: the comparison folds only the other side.
constexpr std::string_view kAlbumIdKey = "albumid";

// The non-empty pieces of `text` between `separator`s.
std::vector<std::string_view> SplitDroppingEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        const auto end = std::min(text.find(separator), text.size());
        if (end > 0) pieces.push_back(text.substr(0, end));
        // For the last piece `end` is the full size, so `end + 1` would run past the view; the
        // clamp empties it and ends the loop.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return pieces;
}

bool EqualsKeyIgnoringCase(std::string_view text) {
    return std::equal(
        text.begin(), text.end(), kAlbumIdKey.begin(), kAlbumIdKey.end(),
        [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// "albumid=<id>" in any letter case; exactly one "=" between non-empty parts.
std::optional<std::string> AlbumIdOfPair(std::string_view pair) {
    const auto parts = SplitDroppingEmpty(pair, '=');
    if (parts.size() != 2 || !EqualsKeyIgnoringCase(parts[0])) return std::nullopt;
    return std::string(parts[1]);
}

struct AddressParts {
    std::string_view path;
    std::string_view query;  // from "?" on, without the fragment; empty without one
};

AddressParts Split(std::string_view url) {
    // The fragment goes first, so a "?" inside it is not taken for the start of the query.
    url = url.substr(0, std::min(url.find('#'), url.size()));
    const auto queryStart = std::min(url.find('?'), url.size());
    AddressParts parts{url.substr(0, queryStart), url.substr(queryStart)};
    // Drop "scheme:" and the "//authority" that may follow it.
    const auto colon = parts.path.find(':');
    // A colon after a slash belongs to the path, so "/a:b" stays whole.
    if (colon != std::string_view::npos &&
        parts.path.substr(0, colon).find('/') == std::string_view::npos) {
        parts.path.remove_prefix(colon + 1);
    }
    if (parts.path.substr(0, 2) == "//") {
        parts.path.remove_prefix(2);
        parts.path.remove_prefix(std::min(parts.path.find('/'), parts.path.size()));
    }
    return parts;
}

}  // namespace

std::optional<std::string> FindAlbumIdInLink(std::string_view url) {
    const auto [path, query] = Split(url);
    if (!query.empty()) {
        const auto queries = SplitDroppingEmpty(query, '?');
        if (!queries.empty()) {
            // Only the piece after the last "?" is searched: "?a=1?albumid=7" gives "7", while
            // "?albumid=7?a=1" finds nothing here and falls through to the path.
            for (auto pair : SplitDroppingEmpty(queries.back(), '&')) {
                if (auto id = AlbumIdOfPair(pair)) return id;
            }
        }
    }
    const auto lastSlash = path.rfind('/');
    const auto segment = lastSlash == std::string_view::npos ? path : path.substr(lastSlash + 1);
    if (segment.empty()) return std::nullopt;
    return AlbumIdOfPair(segment);
}

}  // namespace quillora

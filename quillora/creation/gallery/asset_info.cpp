/*
 * Works out an item's thumbnail file name and its duration text, and filters or reverses an
 * album's list. SetDuration stores the text as given and parses whole seconds from it separately;
 * Duration formats only the parsed number, so text that cannot be parsed does not change what is
 * shown.
 */
#include "quillora/creation/gallery/asset_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <locale>

#include "platform/engine/application.h"

namespace quillora {
namespace {

// Decodes one UTF-8 sequence at `i`; a broken byte reads as itself.
char32_t NextCodePoint(const std::string& text, std::size_t& i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const int length = byte < 0x80         ? 1
                       : (byte >> 5) == 6  ? 2
                       : (byte >> 4) == 14 ? 3
                       : (byte >> 3) == 30 ? 4
                                           : 1;
    // A stray byte, or a sequence cut off by the end of the text, uses up one byte, so the
    // caller's loop moves on every time.
    if (length == 1 || i + length > text.size()) return text[i++] & 0xFF;
    // The lead byte gives its low bits and each following byte six more: C3 A9 has length 2, C3 &
    // 1F is 3, and 3 << 6 | 29 is E9.
    char32_t code = byte & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (text[i + k] & 0x3F);
    i += length;
    return code;
}

bool IsLetterOrDigit(char32_t code) {
    // ASCII is judged by the classic locale, so the user's language setting has no influence.
    if (code < 0x80) return std::isalnum(static_cast<char>(code), std::locale::classic());
    static const std::locale unicode = [] {
        try {
            // Throws where the system lacks this locale; the classic one then serves.
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(unicode).is(std::ctype_base::alnum,
                                                           static_cast<wchar_t>(code));
}

}  // namespace

std::string AssetInfo::ThumnailName() const {
    if (engine::Application::Platform() != engine::RuntimePlatform::IPhonePlayer) {
        return id + _imageType;
    }
    std::string name;
    for (std::size_t i = 0; i < id.size();) {
        const std::size_t start = i;
        // Copies the original bytes of the character, not its decoded value: "9F-A1/L0" becomes
        // "9FA1L0".
        if (IsLetterOrDigit(NextCodePoint(id, i))) name.append(id, start, i - start);
    }
    return name + _imageType;
}

std::string AssetInfo::Duration() const {
    const std::int64_t seconds = _durationTime % 60;
    const std::int64_t minutes = _durationTime / 60 % 60;
    const std::int64_t hourOfDay = _durationTime / 3600 % 24;
    // 125 seconds give "02:05" and 3725 give "01:02:05"; 46800, thirteen hours, give "01:00:00",
    // and 86430, a day and half a minute, give "00:30".
    if (hourOfDay == 0) return fmt::format("{:02}:{:02}", minutes, seconds);
    const std::int64_t clockHour = hourOfDay % 12 == 0 ? 12 : hourOfDay % 12;
    return fmt::format("{:02}:{:02}:{:02}", clockHour, minutes, seconds);
}

void AssetInfo::SetDuration(std::string value) {
    _duration = std::move(value);
    const auto begin = _duration.begin();
    const auto end =
        std::find_if(begin, _duration.end(), [](char c) { return c == '.' || c == ','; });
    // The first non-empty piece; pieces are cut at every '.' and ','.
    auto pieceBegin = begin, pieceEnd = end;
    // Skips empty pieces: "12.5" gives "12" at once, while ",12.5" starts with an empty piece and
    // gives "12" on the second try.
    while (pieceBegin == pieceEnd && pieceEnd != _duration.end()) {
        pieceBegin = pieceEnd + 1;
        pieceEnd =
            std::find_if(pieceBegin, _duration.end(), [](char c) { return c == '.' || c == ','; });
    }
    std::string piece(pieceBegin, pieceEnd);
    // Integer parsing that allows surrounding blanks and a sign.
    const auto first = piece.find_first_not_of(" \t\r\n");
    const auto last = piece.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) return;
    piece = piece.substr(first, last - first + 1);
    // from_chars accepts a minus sign but not a plus.
    if (!piece.empty() && piece[0] == '+') piece.erase(0, 1);
    std::int32_t parsed = 0;
    const auto [stop, error] = std::from_chars(piece.data(), piece.data() + piece.size(), parsed);
    // Refuses numbers beyond 32 bits and trailing characters, as in "12s".
    if (error != std::errc() || stop != piece.data() + piece.size()) return;
    if (parsed < 0) return;  // before the zero date: the addition overflows, and is swallowed
    _durationTime = parsed;
}

void AlbumInfo::RemoveVideoAssets() {
    std::vector<AssetRef> kept;
    for (auto& asset : assets) {
        // Only this album's references go; other holders of the items keep them.
        if (asset->mediaType != AssetInfo::MediaType::Video) kept.push_back(asset);
    }
    assets = std::move(kept);
}

void AlbumInfo::ReverseAssetsList() {
    std::reverse(assets.begin(), assets.end());
}

}  // namespace quillora

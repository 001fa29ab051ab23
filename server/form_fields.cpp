/*
 * Splits form text at "&" and at the first "=" of each piece, then decodes names and values
 * separately, so an escaped "&" or "=" stays part of its value.
 */
#include "server/form_fields.h"

#include "protocol/percent_encoding.h"

namespace server {
namespace {

std::optional<std::string> DecodeFormPart(std::string_view part) {
    std::string spaced(part);
    for (char& c : spaced) {
        // Done before the percent escapes are decoded, so an escaped plus survives: "a%2Bb+c"
        // becomes "a+b c".
        if (c == '+') c = ' ';
    }
    return protocol::PercentDecode(spaced);
}

}  // namespace

std::map<std::string, std::string> ParseFormFields(std::string_view text) {
    std::map<std::string, std::string> fields;
    while (!text.empty()) {
        auto amp = text.find('&');
        std::string_view piece = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
        if (piece.empty()) continue;
        auto eq = piece.find('=');
        auto name = DecodeFormPart(piece.substr(0, eq));
        // A piece without "=" is a name with an empty value.
        auto value = DecodeFormPart(eq == std::string_view::npos ? std::string_view{}
                                                                 : piece.substr(eq + 1));
        // emplace leaves an existing entry alone, which makes the first of repeated names win.
        if (name && value && !name->empty()) fields.emplace(std::move(*name), std::move(*value));
    }
    return fields;
}

}  // namespace server

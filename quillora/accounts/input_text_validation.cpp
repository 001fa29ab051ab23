#include "quillora/accounts/input_text_validation.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <idn2.h>
#include <pcre2.h>

#include <memory>
#include <vector>

#include "platform/engine/utf8.h"
#include "protocol/password_rule.h"

namespace quillora {
namespace {

// The domain search: from the first "@" to the end of the text.
constexpr std::string_view kDomainPattern = "(@)(.+)$";

// The address pattern. Its two conditionals test a lookahead ("does a double quote
// come next", "does a bracket come next"), which PCRE2 spells as an explicit
// assertion "(?(?=...)"; the rest reads character for character as we keep it.
constexpr std::string_view kAddressPattern =
    R"re(^(?(?=")(".+?(?<!\\)"@)|(([0-9a-z]((\.(?!\.))|[-!#\$%&'\*\+/=\?\^`\{\}\|~\w])*)(?<=[0-9a-z])@))(?(?=\[)(\[(\d{1,3}\.){3}\d{1,3}\])|(([0-9a-z][-0-9a-z]*[0-9a-z]*\.)+[a-z0-9][\-a-z0-9]{0,22}[a-z0-9]))$)re";

// Bounds on a pathological text, counted in matcher steps rather than time so that
// the answer never depends on the machine or its load. A match that runs out of
// either counts as invalid. The costliest addresses we could shape need four steps
// (and two and a half levels of backtracking) per character, so these limits take
// any address up to about 500 characters, twice what mail servers accept; a text of
// 10 000 characters never fits. The step count bounds the time too: the worst text
// we found costs under 20 ms on a desktop before the limit stops it.
constexpr std::uint32_t kMatchLimit = 2'000;
constexpr std::uint32_t kDepthLimit = 1'500;

struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct CompileContextFree {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using Code = std::unique_ptr<pcre2_code, CodeFree>;
using MatchContext = std::unique_ptr<pcre2_match_context, MatchContextFree>;

// Letters of any script are letters, "\w" and "\d" are Unicode classes, and "."
// and "$" know only the line feed as a line end, whatever PCRE2 was built with.
Code Compile(std::string_view pattern, std::uint32_t options) {
    std::unique_ptr<pcre2_compile_context, CompileContextFree> context(
        pcre2_compile_context_create(nullptr));
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    return Code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                              options | PCRE2_UTF | PCRE2_UCP, &error, &errorOffset,
                              context.get()));
}

MatchContext Bounds() {
    MatchContext context(pcre2_match_context_create(nullptr));
    pcre2_set_match_limit(context.get(), kMatchLimit);
    pcre2_set_depth_limit(context.get(), kDepthLimit);
    return context;
}

struct Patterns {
    Code domain = Compile(kDomainPattern, 0);
    Code address = Compile(kAddressPattern, PCRE2_CASELESS);
    MatchContext bounds = Bounds();
};

const Patterns& GetPatterns() {
    static const Patterns patterns;
    return patterns;
}

enum class Outcome { Found, NotFound, Failed };

struct Search {
    Outcome outcome = Outcome::Failed;
    std::size_t start = 0;
    std::size_t end = 0;
    std::vector<std::string_view> groups;  // [0] the whole match; unset groups are empty
};

// Failed covers the bounds running out and a text that is not UTF-8.
Search Find(const pcre2_code* code, std::string_view text) {
    Search search;
    if (code == nullptr) return search;
    std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(code, nullptr));
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                               data.get(), GetPatterns().bounds.get());
    if (rc == PCRE2_ERROR_NOMATCH) search.outcome = Outcome::NotFound;
    if (rc <= 0) return search;
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
    for (int group = 0; group < rc; ++group) {
        const PCRE2_SIZE from = offsets[2 * group];
        const PCRE2_SIZE to = offsets[2 * group + 1];
        search.groups.push_back(from == PCRE2_UNSET ? std::string_view{}
                                                    : text.substr(from, to - from));
    }
    search.outcome = Outcome::Found;
    search.start = offsets[0];
    search.end = offsets[1];
    return search;
}

// Unicode's white space: the C0 controls from tab to carriage return, the next-line
// control, the space separators and the line and paragraph separators.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool IsBlank(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (!IsWhiteSpace(engine::NextCodePoint(text, i))) return false;
    }
    return true;
}

// The text with its domain in ASCII form; none when the domain has none or the
// search failed. A text without "@" comes back as it is.
std::optional<std::string> MapDomain(std::string_view email) {
    const Search search = Find(GetPatterns().domain.get(), email);
    if (search.outcome == Outcome::NotFound) return std::string(email);
    if (search.outcome == Outcome::Failed) return std::nullopt;
    const std::optional<std::string> mapped = InputTextValidation::DomainMapper(search.groups);
    if (!mapped) return std::nullopt;
    std::string result(email.substr(0, search.start));
    result += *mapped;
    result += email.substr(search.end);
    return result;
}

}  // namespace

bool InputTextValidation::IsValidEmail(std::optional<std::string_view> email) {
    if (!email || IsBlank(*email)) return false;
    // A line feed is never part of an address. No element of the pattern takes one,
    // but its "$" would let one through at the very end; and one after a row of "@"
    // would make the domain search start over at every "@". Settle it here.
    if (email->find('\n') != std::string_view::npos) return false;
    const std::optional<std::string> mapped = MapDomain(*email);
    return mapped && Find(GetPatterns().address.get(), *mapped).outcome == Outcome::Found;
}

bool InputTextValidation::IsValidName(std::string_view name) {
    return !name.empty();
}

InputTextValidation::PasswordScore InputTextValidation::CheckPasswordStrength(
    std::string_view password) {
    return protocol::IsLongEnoughPassword(password) ? PasswordScore::VeryStrong
                                                    : PasswordScore::Blank;
}

std::optional<std::string> InputTextValidation::DomainMapper(
    std::span<const std::string_view> match) {
    if (match.size() < 3) return std::nullopt;
    // libidn2 reads a terminated string: a NUL inside would cut the domain short,
    // and the address would be judged without what follows it.
    const std::string domain(match[2]);
    if (domain.find('\0') != std::string::npos) return std::nullopt;
    char* ascii = nullptr;
    const int rc = idn2_to_ascii_8z(domain.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    std::optional<std::string> result;
    if (rc == IDN2_OK) result = std::string(match[1]) + ascii;
    idn2_free(ascii);
    return result;
}

}  // namespace quillora

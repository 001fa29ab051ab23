#pragma once
// Checks the account screens run on their fields before anything is sent to the
// authentication service. Pure functions of their argument; texts are UTF-8.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillora {

class InputTextValidation {
  public:
    enum class PasswordScore : std::int32_t {
        Blank = 0,
        VeryWeak = 1,
        Weak = 2,
        Medium = 3,
        Strong = 4,
        VeryStrong = 5,
    };

    // False for an absent, empty or white-space-only text, and for one that is not
    // UTF-8. The domain is turned into its ASCII (Punycode) form before the address
    // pattern is matched, so internationalised domains are accepted.
    static bool IsValidEmail(std::optional<std::string_view> email);
    // Any text but the empty one; blanks count as a name.
    static bool IsValidName(std::string_view name);
    // Blank under 6 UTF-16 units (a character outside the basic plane counts as
    // two), VeryStrong from 6 on: the service's own rule, so what passes here is
    // never refused as weak.
    static PasswordScore CheckPasswordStrength(std::string_view password);

    // The replacement step of the domain search: `match[0]` is the whole match,
    // then its groups. Gives group 1 followed by the IDNA ToASCII form of group 2,
    // or none when group 2 has no ASCII form (or the groups are missing).
    static std::optional<std::string> DomainMapper(std::span<const std::string_view> match);
};

}  // namespace quillora

// The account forms take whatever is typed or pasted. The input is split at
// its first zero byte into an e-mail address and a password.
#include <cstdint>
#include <string_view>

#include "platform/engine/debug.h"
#include "quillora/accounts/input_text_validation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Debug::SetConsoleEnabled(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto split = text.find('\0');
    std::string_view email = text.substr(0, split);
    std::string_view password = split == std::string_view::npos ? "" : text.substr(split + 1);
    (void)quillora::InputTextValidation::IsValidEmail(email);
    (void)quillora::InputTextValidation::IsValidName(email);
    (void)quillora::InputTextValidation::CheckPasswordStrength(password);
    return 0;
}

/*
 * Judges a password by its UTF-16 length alone, ill-formed bytes included.
 */
#include "protocol/password_rule.h"

#include "protocol/utf8.h"

namespace protocol {

bool IsLongEnoughPassword(std::string_view password) {
    return Utf16Length(password) >= kMinimumPasswordUnits;
}

}  // namespace protocol

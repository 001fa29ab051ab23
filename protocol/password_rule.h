#pragma once
// The one password rule of the account form and the service, so that a
// password the form takes is never refused as weak: six UTF-16 units, so three
// emoji past U+FFFF are enough and five accented letters are not.
#include <cstddef>
#include <string_view>

namespace protocol {

inline constexpr std::size_t kMinimumPasswordUnits = 6;

bool IsLongEnoughPassword(std::string_view password);

}  // namespace protocol

#pragma once
// application/x-www-form-urlencoded text ("a=1&b=x%20y"), as the token call and
// the social sign-in's postBody carry it.
#include <map>
#include <string>
#include <string_view>

namespace server {

// "+" reads as a blank; a malformed escape drops its field; the first of
// repeated names wins.
std::map<std::string, std::string> ParseFormFields(std::string_view text);

}  // namespace server

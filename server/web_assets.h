#pragma once
// The flip-book's script and style (web/book.js, web/book.css), built into the service.
#include <string_view>

namespace server {

std::string_view BookScript();
std::string_view BookStyle();

}  // namespace server

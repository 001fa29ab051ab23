#pragma once
// A multipart/related body (metadata part, then the bytes) split into its parts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct MimePart {
    std::string contentType;  // "" when the part names none
    std::string_view body;    // into the parsed body
};

// nullopt when the content type has no boundary or the body does not follow it.
std::optional<std::vector<MimePart>> ParseMultipartRelated(std::string_view contentType,
                                                           std::string_view body);

}  // namespace server

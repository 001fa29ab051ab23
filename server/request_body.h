#pragma once
// Request bodies read under a per-route limit, and the request's credentials.
// The HTTP library's own limit is the largest upload; smaller routes stop
// reading at theirs, so a huge body aimed at a JSON call is never buffered.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace server {

inline constexpr std::size_t kSmallBodyLimit = 1 << 20;  // accounts, links, messages, events
// Past a route's limit the rest of a body is read and dropped, so that a client
// still sending sees the error reply instead of a reset connection; past this
// much more, the connection is dropped instead.
inline constexpr std::uint64_t kMostDroppedBytes = 16 << 20;

enum class BodyRead { Ok, TooLarge, Broken };

BodyRead ReadBody(const httplib::Request& req, const httplib::ContentReader& reader,
                  std::size_t limit, std::string& body);

// The body as a JSON object; nullopt for anything else.
std::optional<nlohmann::json> ParseJsonObject(const std::string& body);

// "Bearer <t>" or "Firebase <t>" from the Authorization header; "" when absent.
std::string BearerToken(const httplib::Request& req);

// The query parameter, compared in constant time with the expected secret.
bool HasSecretParam(const httplib::Request& req, const char* name, const std::string& secret);
bool HasBearerSecret(const httplib::Request& req, const std::string& secret);

}  // namespace server

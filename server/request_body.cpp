#include "server/request_body.h"

#include "server/crypto.h"
#include "server/json_fields.h"

namespace server {

BodyRead ReadBody(const httplib::Request& req, const httplib::ContentReader& reader,
                  std::size_t limit, std::string& body) {
    body.clear();
    bool tooLarge = req.has_header("Content-Length") &&
                    req.get_header_value<std::uint64_t>("Content-Length") > limit;
    std::uint64_t dropped = 0;
    bool read = reader([&](const char* data, std::size_t size) {
        if (tooLarge || body.size() + size > limit) {
            tooLarge = true;
            dropped += body.size() + size;
            body.clear();
            return dropped <= kMostDroppedBytes;
        }
        body.append(data, size);
        return true;
    });
    if (tooLarge) return BodyRead::TooLarge;
    return read ? BodyRead::Ok : BodyRead::Broken;
}

std::optional<nlohmann::json> ParseJsonObject(const std::string& body) {
    auto value = ParseJson(body);
    if (!value.is_object()) return std::nullopt;
    return value;
}

std::string BearerToken(const httplib::Request& req) {
    std::string header = req.get_header_value("Authorization");
    for (std::string_view scheme : {"Bearer ", "Firebase "}) {
        if (header.size() > scheme.size() && header.compare(0, scheme.size(), scheme) == 0) {
            return header.substr(scheme.size());
        }
    }
    return {};
}

bool HasSecretParam(const httplib::Request& req, const char* name, const std::string& secret) {
    return req.has_param(name) && SecretEquals(req.get_param_value(name), secret);
}

bool HasBearerSecret(const httplib::Request& req, const std::string& secret) {
    std::string token = BearerToken(req);
    return !token.empty() && SecretEquals(token, secret);
}

}  // namespace server

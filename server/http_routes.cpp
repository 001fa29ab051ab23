/*
 * Keeps the routes in one list, each verb method adding to it through Add. Get and Delete wrap
 * their handler so that it fits the signature with a body reader, which they ignore. Find then
 * walks the list in order of registration.
 */
#include "server/http_routes.h"

namespace server {

HttpRoutes& HttpRoutes::Add(const char* method, const std::string& pattern,
                            ReadingHandler handler) {
    // The pattern is compiled once, here; a malformed one throws std::regex_error while routes are
    // being added.
    _routes.push_back({method, std::regex(pattern), std::move(handler)});
    return *this;
}

HttpRoutes& HttpRoutes::Get(const std::string& pattern, Handler handler) {
    return Add("GET", pattern,
               [handler = std::move(handler)](const auto& req, auto& res, const auto&) {
                   handler(req, res);
               });
}

HttpRoutes& HttpRoutes::Delete(const std::string& pattern, Handler handler) {
    return Add("DELETE", pattern,
               [handler = std::move(handler)](const auto& req, auto& res, const auto&) {
                   handler(req, res);
               });
}

HttpRoutes& HttpRoutes::Post(const std::string& pattern, ReadingHandler handler) {
    return Add("POST", pattern, std::move(handler));
}

HttpRoutes& HttpRoutes::Put(const std::string& pattern, ReadingHandler handler) {
    return Add("PUT", pattern, std::move(handler));
}

HttpRoutes& HttpRoutes::Patch(const std::string& pattern, ReadingHandler handler) {
    return Add("PATCH", pattern, std::move(handler));
}

const HttpRoutes::ReadingHandler* HttpRoutes::Find(httplib::Request& req) const {
    bool head = req.method == "HEAD";
    for (const auto& route : _routes) {
        bool method = route.method == req.method || (head && route.method == "GET");
        // `req.matches` holds iterators into `req.path`, so the path must not change while a
        // handler may still read the matches.
        if (method && std::regex_match(req.path, req.matches, route.pattern)) {
            return &route.handler;
        }
    }
    return nullptr;
}

}  // namespace server

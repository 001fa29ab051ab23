#pragma once
// The routes the APIs register: a method, a path pattern and its handler, in
// the HTTP library's request and response types.
#include <httplib.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace server {

class HttpRoutes {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    using ReadingHandler = std::function<void(const httplib::Request&, httplib::Response&,
                                              const httplib::ContentReader&)>;

    HttpRoutes& Get(const std::string& pattern, Handler handler);
    HttpRoutes& Delete(const std::string& pattern, Handler handler);
    HttpRoutes& Post(const std::string& pattern, ReadingHandler handler);
    HttpRoutes& Put(const std::string& pattern, ReadingHandler handler);
    HttpRoutes& Patch(const std::string& pattern, ReadingHandler handler);

    // The first route for the request's method (HEAD as GET) matching its whole
    // path, with the matches in `req.matches`; null when none does.
    const ReadingHandler* Find(httplib::Request& req) const;

  private:
    struct Route {
        std::string method;
        std::regex pattern;
        ReadingHandler handler;
    };
    HttpRoutes& Add(const char* method, const std::string& pattern, ReadingHandler handler);

    std::vector<Route> _routes;
};

}  // namespace server

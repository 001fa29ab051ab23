#pragma once
// The JSON tree over HTTP: GET, PUT, PATCH, POST and DELETE of "/<path>.json",
// with the caller's ID token as "auth=" and the access rules applied to every
// path a request touches.
#include <httplib.h>

#include "protocol/access_rules.h"
#include "protocol/push_id_generator.h"
#include "server/clock.h"
#include "server/http_routes.h"
#include "server/session_tokens.h"
#include "server/tree_store.h"

namespace server {

inline constexpr std::size_t kTreeBodyLimit = 16 << 20;
inline constexpr std::size_t kMaxStringBytes = 10 << 20;

class TreeApi {
  public:
    TreeApi(TreeStore& tree, protocol::AccessRules& rules, const SessionTokens& tokens,
            const Clock& clock);
    // Add last: its pattern would also match other APIs' addresses ending in ".json".
    void Register(HttpRoutes& server);

  private:
    void Get(const httplib::Request& req, httplib::Response& res);
    void Write(const httplib::Request& req, httplib::Response& res,
               const httplib::ContentReader& reader);
    void Delete(const httplib::Request& req, httplib::Response& res);

    TreeStore& _tree;
    protocol::AccessRules& _rules;
    const SessionTokens& _tokens;
    const Clock& _clock;
    protocol::PushIdGenerator _pushIds;
};

}  // namespace server

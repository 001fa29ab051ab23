#pragma once
// Short links over HTTP: creation, the preview page or redirect of "/l/<suffix>"
// (with the script and style of its flip-book), and the resolve call the app's
// link handler uses.
#include <httplib.h>

#include <optional>
#include <string>
#include <vector>

#include "server/clock.h"
#include "server/http_routes.h"
#include "server/link_store.h"
#include "server/preview_page.h"
#include "server/tree_store.h"

namespace server {

inline constexpr std::size_t kUnguessableSuffixLength = 17;  // 17 of 62 symbols: over 100 bits
inline constexpr std::size_t kShortSuffixLength = 6;

class LinksApi {
  public:
    // `domains`: the link domains a request may name, the service's own first.
    // `targets`: the addresses a link may lead below; others are refused when
    // made and, when stored, are served as no link.
    // `tree`: where the album records are, to show an album link's book.
    LinksApi(std::string apiKey, std::vector<std::string> domains, std::vector<std::string> targets,
             const Clock& clock, LinkStore& links, TreeStore& tree, StoreLinks stores);
    void Register(HttpRoutes& server);

  private:
    void Create(const httplib::Request& req, httplib::Response& res,
                const httplib::ContentReader& reader);
    void Open(const httplib::Request& req, httplib::Response& res);
    void Resolve(const httplib::Request& req, httplib::Response& res);
    bool IsAllowedTarget(const std::string& link) const;
    std::optional<ShortLink> FindServable(const std::string& suffix);

    std::string _apiKey;
    std::vector<std::string> _domains;
    std::vector<std::string> _targets;
    const Clock& _clock;
    LinkStore& _links;
    TreeStore& _tree;
    StoreLinks _stores;
};

}  // namespace server

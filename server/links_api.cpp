/*
 * Registers the routes that make, resolve and open short links. Create checks key, body, domain
 * and target before it asks the link store for a suffix. Resolve and Open look the suffix up
 * through FindServable, which applies the target check again to the stored link. Open then chooses
 * between a missing page, a redirect, an album's book and a plain preview. The routes capture
 * `this`, and the clock, store and tree are held by reference, so all of them must outlive the
 * routes.
 */
#include "server/links_api.h"

#include <algorithm>

#include "server/crypto.h"
#include "server/http_replies.h"
#include "server/json_fields.h"
#include "server/preview_page.h"
#include "server/request_body.h"
#include "server/web_assets.h"

namespace server {
namespace {

// http(s), a host, and nothing that could break out of an HTML attribute unescaped
// or start a line of the Location header.
bool IsWebLink(const std::string& link) {
    std::string_view rest = link;
    if (rest.rfind("https://", 0) == 0) {
        rest.remove_prefix(8);
    } else if (rest.rfind("http://", 0) == 0) {
        rest.remove_prefix(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/' || rest.size() > 4096) return false;
    return std::none_of(rest.begin(), rest.end(), [](char c) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass as <= 0x20; the
        // cast keeps non-ASCII bytes from being refused as control characters.
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

// Below `target` as a path is: the target itself, or it followed by what
// starts a path, query or fragment, so "https://a.test" never admits
// "https://a.test.evil.test" nor "https://a.test@evil.test".
bool IsBelow(const std::string& link, const std::string& target) {
    // An empty target is a prefix of every link, so it has to match nothing. A link shorter than
    // the target compares unequal here.
    if (target.empty() || link.compare(0, target.size(), target) != 0) return false;
    if (link.size() == target.size() || target.back() == '/') return true;
    const char next = link[target.size()];
    return next == '/' || next == '?' || next == '#';
}

}  // namespace

LinksApi::LinksApi(std::string apiKey, std::vector<std::string> domains,
                   std::vector<std::string> targets, const Clock& clock, LinkStore& links,
                   TreeStore& tree, StoreLinks stores)
    : _apiKey(std::move(apiKey)),
      _domains(std::move(domains)),
      _targets(std::move(targets)),
      _clock(clock),
      _links(links),
      _tree(tree),
      _stores(std::move(stores)) {}

void LinksApi::Register(HttpRoutes& server) {
    const std::string prefix = "/firebasedynamiclinks.googleapis.com/v1/shortLinks";
    server.Post(prefix, [this](const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& reader) { Create(req, res, reader); });
    server.Get(prefix + R"(/([0-9A-Za-z]+):resolve)",
               [this](const auto& req, auto& res) { Resolve(req, res); });
    // The group also takes an empty or non-alphanumeric suffix, so that such an address reaches
    // Open and gets its missing-link page.
    server.Get(R"(/l/([^/]*))", [this](const auto& req, auto& res) { Open(req, res); });
    server.Get("/web/book.js", [](const auto&, auto& res) {
        res.set_content(std::string(BookScript()), "text/javascript; charset=utf-8");
    });
    server.Get("/web/book.css", [](const auto&, auto& res) {
        res.set_content(std::string(BookStyle()), "text/css; charset=utf-8");
    });
}

void LinksApi::Create(const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader& reader) {
    std::string body;
    // The outcome is kept until the key is checked, so a wrong key is answered as one even when
    // the body is too large.
    auto read = ReadBody(req, reader, kSmallBodyLimit, body);
    if (!HasSecretParam(req, "key", _apiKey)) return ReplyApiError(res, "API_KEY_INVALID");
    if (read == BodyRead::TooLarge) return ReplyPlainError(res, 413);
    auto request = ParseJsonObject(body);
    // `info` points into `request`, which must stay alive and unchanged while it is used. Null
    // covers both a body that is no JSON object and a missing member.
    const nlohmann::json* info = request ? GetObject(*request, "dynamicLinkInfo") : nullptr;
    if (!info) return ReplyApiError(res, "INVALID_ARGUMENT", "dynamicLinkInfo is required");
    std::string domain = GetString(*info, "domainUriPrefix").value_or("");
    while (!domain.empty() && domain.back() == '/') domain.pop_back();
    if (std::find(_domains.begin(), _domains.end(), domain) == _domains.end()) {
        return ReplyApiError(res, "INVALID_ARGUMENT",
                             "domainUriPrefix is not a link domain of this service");
    }
    ShortLink link;
    link.link = GetString(*info, "link").value_or("");
    if (!IsWebLink(link.link)) {
        return ReplyApiError(res, "INVALID_ARGUMENT", "link must be an http or https address");
    }
    if (!IsAllowedTarget(link.link)) {
        std::string targets;
        for (const auto& target : _targets) targets += (targets.empty() ? "" : ", ") + target;
        return ReplyApiError(res, "INVALID_ARGUMENT",
                             "link must lie below a link target of this service: " + targets);
    }
    if (const auto* social = GetObject(*info, "socialMetaTagInfo")) {
        link.title = GetString(*social, "socialTitle").value_or("");
        link.description = GetString(*social, "socialDescription").value_or("");
        link.image = GetString(*social, "socialImageLink").value_or("");
    }
    // The image is optional and, unlike the link, may lie outside the link targets.
    if (!link.image.empty() && !IsWebLink(link.image)) {
        return ReplyApiError(res, "INVALID_ARGUMENT",
                             "socialImageLink must be an http or https address");
    }
    std::string option = "UNGUESSABLE";
    if (const auto* suffix = GetObject(*request, "suffix")) {
        option = GetString(*suffix, "option").value_or(option);
    }
    if (option != "UNGUESSABLE" && option != "SHORT") {
        return ReplyApiError(res, "INVALID_ARGUMENT", "suffix option must be UNGUESSABLE or SHORT");
    }
    std::size_t length = option == "SHORT" ? kShortSuffixLength : kUnguessableSuffixLength;
    // The key covers the whole of `dynamicLinkInfo`, including members not read here, so a changed
    // title gives a new link. Member order makes no difference, as nlohmann::json sorts its keys.
    // The option is part of it too: the same info asked for as SHORT and as UNGUESSABLE gets two
    // suffixes.
    std::string requestKey = HashSecret(DumpJson(*info) + "|" + option);
    auto suffix = _links.Create(requestKey, length, link, _clock.NowMillis());
    if (!suffix) return ReplyApiError(res, "INTERNAL_ERROR");
    // The trimmed domain leaves exactly one slash before the suffix. The "?d=1" of the preview
    // link is what Open reads as a request for the page.
    std::string shortLink = domain + "/" + *suffix;
    ReplyJson(res, 200,
              nlohmann::json{{"shortLink", shortLink}, {"previewLink", shortLink + "?d=1"}});
}

bool LinksApi::IsAllowedTarget(const std::string& link) const {
    // With no targets configured this is false for every link, so none can be made or served.
    return std::any_of(_targets.begin(), _targets.end(),
                       [&](const std::string& target) { return IsBelow(link, target); });
}

std::optional<ShortLink> LinksApi::FindServable(const std::string& suffix) {
    // A link made before the targets were narrowed leads nowhere now, rather
    // than to wherever it was made for.
    auto link = _links.Find(suffix);
    if (link && !IsAllowedTarget(link->link)) return std::nullopt;
    return link;
}

void LinksApi::Open(const httplib::Request& req, httplib::Response& res) {
    auto link = FindServable(req.matches[1].str());
    // Only our own script and style run; the record's photos and videos may
    // come from any web address, and the script reads only our own tree.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                   "img-src http: https:; media-src http: https:");
    if (!link) {
        res.status = 404;
        return res.set_content(MissingLinkPage(), "text/html; charset=utf-8");
    }
    bool preview = req.get_param_value("d") == "1";
    // "d=1" is tested first and wins over both "redirect=1" and a JSON Accept header.
    if (!preview &&
        (req.get_param_value("redirect") == "1" ||
         req.get_header_value("Accept").find("application/json") != std::string::npos)) {
        return res.set_redirect(link->link, 302);
    }
    // A link to an album that exists is its book here, for a browser to stay on.
    std::string albumId = AlbumIdOfLink(link->link);
    // From here on an empty `albumId` means there is no book to show, whether the link names no
    // album or the tree holds no object for it.
    if (!albumId.empty()) {
        auto record = _tree.Read({"albums", albumId});
        if (!record || !record->is_object()) albumId.clear();
    }
    res.status = 200;
    res.set_content(PreviewPage(*link, !preview && albumId.empty(), _stores, albumId),
                    "text/html; charset=utf-8");
}

void LinksApi::Resolve(const httplib::Request& req, httplib::Response& res) {
    // The key comes before the lookup, so the answer to a wrong one is the same whether or not the
    // suffix exists.
    if (!HasSecretParam(req, "key", _apiKey)) return ReplyApiError(res, "API_KEY_INVALID");
    auto link = FindServable(req.matches[1].str());
    if (!link) return ReplyPlainError(res, 404, "No such short link");
    ReplyJson(res, 200, nlohmann::json{{"link", link->link}});
}

}  // namespace server

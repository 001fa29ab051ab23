/*
 * Serves a JSON tree over HTTP, where the URL path names a node and the method says what to do
 * with it. Each request is resolved to a path and a caller, checked against the access rules, and
 * passed to the tree store. PUT, PATCH and POST share one handler that turns the body into a list
 * of targets relative to the path, validates all of them, and hands them over in a single update.
 * Nothing is written unless every target passes.
 */
#include "server/tree_api.h"

#include <algorithm>

#include "protocol/database_keys.h"
#include "server/crypto.h"
#include "server/http_replies.h"
#include "server/json_fields.h"
#include "server/request_body.h"

namespace server {
namespace {

constexpr const char* kInvalidData = "Invalid data; couldn't parse JSON object, array, or value.";
constexpr const char* kInvalidPath = "Invalid path: Invalid token in path";
constexpr const char* kDenied = "Permission denied";
constexpr const char* kTooLarge =
    "Data requested exceeds the maximum size that can be accessed with a single request.";

// Keys valid, strings within their limit, and no leaf deeper than the path limit.
bool IsStorable(const nlohmann::json& value, std::size_t depth) {
    if (value.is_string()) return value.get_ref<const std::string&>().size() <= kMaxStringBytes;
    if (!value.is_object() && !value.is_array()) return true;
    // The children of a container sit one level deeper, so at the depth limit only an empty one is
    // accepted.
    if (!value.empty() && depth >= protocol::kMaxPathDepth) return false;
    if (value.is_array()) {
        // Array elements add a level just as object members do, but have no keys to validate.
        for (const auto& child : value) {
            if (!IsStorable(child, depth + 1)) return false;
        }
        return true;
    }
    for (const auto& [key, child] : value.items()) {
        if (!protocol::IsValidKey(key) || !IsStorable(child, depth + 1)) return false;
    }
    return true;
}

nlohmann::json Shallow(const nlohmann::json& value) {
    if (!value.is_object() && !value.is_array()) return value;
    // Keeps the child keys and replaces each child with true; arrays turn into objects keyed by
    // index, so ["a","b"] becomes {"0":true,"1":true}. Leaves were returned unchanged above.
    nlohmann::json shallow = nlohmann::json::object();
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) shallow[std::to_string(i)] = true;
    } else {
        for (const auto& [key, child] : value.items()) shallow[key] = true;
    }
    return shallow;
}

// Children in the tree's key order (integer keys first, by number), which JSON
// itself leaves open: what a reader of the raw reply sees matches what clients deliver.
nlohmann::ordered_json InKeyOrder(const nlohmann::json& value) {
    if (value.is_array()) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const auto& child : value) array.push_back(InKeyOrder(child));
        return array;
    }
    if (!value.is_object()) return nlohmann::ordered_json(value);
    // Sorting pointers avoids copying whole subtrees. They point into the value's own map, which
    // stays unchanged while they are in use.
    std::vector<std::pair<const std::string*, const nlohmann::json*>> children;
    children.reserve(value.size());
    for (const auto& [key, child] : value.get_ref<const nlohmann::json::object_t&>()) {
        children.emplace_back(&key, &child);
    }
    // The JSON map sorts keys as text and has "10" before "9"; this puts "9" first.
    std::sort(children.begin(), children.end(),
              [](const auto& a, const auto& b) { return protocol::KeyLess(*a.first, *b.first); });
    // Appended in order: the ordered object's own insert searches its keys one by one.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // Appending without a search for duplicates is fine because the keys come from a map and are
    // unique.
    auto& members = object.get_ref<nlohmann::ordered_json::object_t&>();
    members.reserve(children.size());
    for (const auto& [key, child] : children) members.emplace_back(*key, InKeyOrder(*child));
    return object;
}

void ReplyWritten(const httplib::Request& req, httplib::Response& res, const nlohmann::json& body) {
    // With print=silent the client gets a 204 without a body, which spares it the echo of a large
    // write.
    if (req.get_param_value("print") == "silent") {
        res.status = 204;
        return;
    }
    ReplyJson(res, 200, body);
}

}  // namespace

TreeApi::TreeApi(TreeStore& tree, protocol::AccessRules& rules, const SessionTokens& tokens,
                 const Clock& clock)
    : _tree(tree), _rules(rules), _tokens(tokens), _clock(clock) {}

void TreeApi::Register(HttpRoutes& server) {
    // The group is the path without its suffix: /albums/x.json gives albums/x, and /.json gives an
    // empty path.
    const char* pattern = R"(/(.*)\.json)";
    server.Get(pattern, [this](const auto& req, auto& res) { Get(req, res); });
    auto write = [this](const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& reader) { Write(req, res, reader); };
    server.Put(pattern, write);
    server.Patch(pattern, write);
    server.Post(pattern, write);
    server.Delete(pattern, [this](const auto& req, auto& res) { Delete(req, res); });
}

namespace {

// The path and the caller, or false after replying the error.
bool Address(const httplib::Request& req, httplib::Response& res, const SessionTokens& tokens,
             TreePath& path, std::string& uid) {
    if (!protocol::SplitPath(req.matches[1].str(), path)) {
        ReplyTreeError(res, 400, kInvalidPath);
        return false;
    }
    std::string auth = req.get_param_value("auth");
    // Without a token uid stays empty and the request goes on; the access rules then decide what
    // an anonymous caller may do.
    if (auth.empty()) return true;
    Caller caller;
    if (tokens.Check(auth, caller) != IdTokenCheck::Valid) {
        ReplyTreeError(res, 401, kDenied);
        return false;
    }
    uid = caller.uid;
    return true;
}

}  // namespace

void TreeApi::Get(const httplib::Request& req, httplib::Response& res) {
    TreePath path;
    std::string uid;
    if (!Address(req, res, _tokens, path, uid)) return;
    if (!_rules.MayUseTree(path, uid, protocol::Access::Read))
        return ReplyTreeError(res, 401, kDenied);
    auto value = _tree.Read(path);
    // An absent value is answered as too large. The shallow option trims just the reply, so the
    // read is held to the same limit with or without it.
    if (!value) return ReplyTreeError(res, 400, kTooLarge);
    ReplyJson(res, 200,
              InKeyOrder(req.get_param_value("shallow") == "true" ? Shallow(*value) : *value));
}

void TreeApi::Write(const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader) {
    TreePath path;
    std::string uid;
    std::string body;
    // The body is read before the path and caller are checked, so the error replies that follow
    // leave no unread bytes on the connection.
    auto read = ReadBody(req, reader, kTreeBodyLimit, body);
    if (read == BodyRead::TooLarge) return ReplyTreeError(res, 413, "Payload too large");
    if (read == BodyRead::Broken) return ReplyTreeError(res, 400, kInvalidData);
    if (!Address(req, res, _tokens, path, uid)) return;
    auto value = ParseJson(body);
    // A body of null is valid JSON and passes; only text that does not parse is discarded.
    if (value.is_discarded()) return ReplyTreeError(res, 400, kInvalidData);

    std::vector<std::pair<TreePath, nlohmann::json>> targets;
    if (req.method == "PATCH") {
        if (!value.is_object()) return ReplyTreeError(res, 400, kInvalidData);
        // Each key may itself be a path: a PATCH on albums/x with {"info/title":"T"} targets
        // albums/x/info/title. An empty relative path is refused, since it would replace the node
        // being patched. The child is copied because the whole value is echoed in the reply.
        for (auto& [key, child] : value.items()) {
            TreePath relative;
            if (!protocol::SplitPath(key, relative) || relative.empty()) {
                return ReplyTreeError(res, 400, kInvalidPath);
            }
            targets.emplace_back(std::move(relative), child);
        }
    } else if (req.method == "POST") {
        // POST stores the value under a new key made from the current time and 12 random bytes.
        std::array<std::uint8_t, 12> random{};
        std::string bytes = RandomBytes(random.size());
        std::copy(bytes.begin(), bytes.end(), random.begin());
        targets.emplace_back(TreePath{_pushIds.Next(_clock.NowMillis(), random)}, value);
    } else {
        // PUT replaces the node itself, so its relative path is empty.
        targets.emplace_back(TreePath{}, value);
    }

    for (const auto& [relative, child] : targets) {
        std::size_t depth = path.size() + relative.size();
        // IsStorable accepts a string or number at any depth, so the target's own depth is checked
        // here. A path of 2 segments with a relative one of 2 starts the value at depth 4.
        if (depth > protocol::kMaxPathDepth) return ReplyTreeError(res, 400, kInvalidPath);
        if (!IsStorable(child, depth)) return ReplyTreeError(res, 400, kInvalidData);
    }
    for (const auto& [relative, child] : targets) {
        TreePath full = path;
        full.insert(full.end(), relative.begin(), relative.end());
        // Access is checked at each target's full path, not at the request's path, and one denied
        // target refuses the whole request.
        if (!_rules.MayUseTree(full, uid, protocol::Access::Write))
            return ReplyTreeError(res, 401, kDenied);
    }
    if (!_tree.Update(path, targets)) return ReplyTreeError(res, 500, "Internal error");
    if (req.method == "POST") {
        // The client cannot know the generated key, so the reply names it; it is the sole segment
        // of the only target.
        return ReplyWritten(req, res, nlohmann::json{{"name", targets.front().first.front()}});
    }
    ReplyWritten(req, res, value);
}

void TreeApi::Delete(const httplib::Request& req, httplib::Response& res) {
    TreePath path;
    std::string uid;
    if (!Address(req, res, _tokens, path, uid)) return;
    if (!_rules.MayUseTree(path, uid, protocol::Access::Write))
        return ReplyTreeError(res, 401, kDenied);
    // Deleting is writing null at the path, and the reply echoes that null unless silenced.
    if (!_tree.Write(path, nullptr)) return ReplyTreeError(res, 500, "Internal error");
    ReplyWritten(req, res, nullptr);
}

}  // namespace server

/*
 * Creates short links and resolves received ones through the link service. Creating posts a JSON
 * description and reads the short link, preview and warnings from the answer. Receiving first
 * decides from the text alone whether the URL is a short link of the configured domain, and asks
 * the service only then. Whichever way that goes, the received link ends in PostReceived, resolved
 * or as it came.
 */
#include "platform/backend/rest/rest_links.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/backend/rest/rest_call.h"
#include "platform/backend/rest/rest_errors.h"
#include "protocol/percent_encoding.h"

namespace backend {
namespace {

const char* SuffixOption(PathLength length) {
    return length == PathLength::Short ? "SHORT" : "UNGUESSABLE";
}

}  // namespace

RestLinks::RestLinks(std::shared_ptr<const Endpoints> endpoints)
    : _endpoints(std::move(endpoints)) {}

Task<ShortDynamicLink> RestLinks::GetShortLinkAsync(const DynamicLinkComponents& components,
                                                    const DynamicLinkOptions& options) {
    // A prefix given by the caller wins over the configured link domain.
    const std::string& domain =
        components.domainUriPrefix.empty() ? _endpoints->linkDomain : components.domainUriPrefix;
    // The double braces matter: the JSON library makes an object of a list of name-value pairs,
    // but a lone {"name", "text"} would become an array. Unset parameters are sent as they are,
    // not left out.
    nlohmann::json body = {
        {"dynamicLinkInfo",
         {{"domainUriPrefix", domain},
          {"link", components.link},
          {"androidInfo", {{"androidPackageName", components.androidParameters.packageName}}},
          {"iosInfo",
           {{"iosBundleId", components.iosParameters.bundleId},
            {"iosAppStoreId", components.iosParameters.appStoreId}}},
          {"socialMetaTagInfo",
           {{"socialTitle", components.socialMetaTagParameters.title},
            {"socialDescription", components.socialMetaTagParameters.description},
            {"socialImageLink", components.socialMetaTagParameters.imageUrl}}}}},
        {"suffix", {{"option", SuffixOption(options.pathLength)}}}};
    std::string url =
        _endpoints->links + "/v1/shortLinks?key=" + protocol::PercentEncode(_endpoints->apiKey);
    return Then<ShortDynamicLink>(
        CallJson(JsonRequest("POST", url, body), ServiceFailure), [](const nlohmann::json& answer) {
            ShortDynamicLink link;
            // value() throws when the answer is not an object, such as the null of an empty body;
            // Then turns that into a failed task.
            link.url = answer.value("shortLink", "");
            link.previewUrl = answer.value("previewLink", "");
            if (link.url.empty()) throw Exception("The link service answered without a short link");
            if (auto it = answer.find("warning"); it != answer.end() && it->is_array()) {
                for (const auto& warning : *it) {
                    if (warning.is_object())
                        link.warnings.push_back(warning.value("warningMessage", ""));
                }
            }
            return link;
        });
}

void RestLinks::SimulateReceived(const std::string& url) {
    std::string prefix = _endpoints->linkDomain + "/";
    // The min keeps substr from throwing when the URL is shorter than the prefix; the suffix means
    // nothing until the next check confirms the prefix.
    std::string suffix = url.substr(std::min(prefix.size(), url.size()));
    // rfind from position 0 matches only at the start. With the domain D, "D/abc" is resolved,
    // while "D/", "D/a/b" and "D/abc?x=1" are posted unchanged.
    if (url.rfind(prefix, 0) != 0 || suffix.empty() ||
        suffix.find_first_of("/?#") != std::string::npos) {
        PostReceived(url);
        return;
    }
    HttpRequest request;
    request.url = _endpoints->links + "/v1/shortLinks/" + protocol::PercentEncode(suffix) +
                  ":resolve?key=" + protocol::PercentEncode(_endpoints->apiKey);
    // Keeps this object alive until the answer comes; it must therefore be owned by a shared_ptr.
    auto self = std::static_pointer_cast<RestLinks>(shared_from_this());
    OnTaskEnded(CallJson(std::move(request), ServiceFailure),
                [self, url](const Task<nlohmann::json>& task) {
                    // The order counts: Result is read only after success, and value() only on an
                    // object, since it throws on anything else.
                    if (task.IsCompletedSuccessfully() && task.Result().is_object() &&
                        task.Result().value("link", "") != "") {
                        self->PostReceived(task.Result().value("link", ""));
                        return;
                    }
                    // An unknown link still opens the app, as a link the system cannot resolve
                    // does.
                    self->PostReceived(url);
                });
}

}  // namespace backend

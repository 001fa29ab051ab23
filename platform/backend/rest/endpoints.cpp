/*
 * Works out the service addresses from the settings and checks that the needed ones are there.
 * Trailing slashes are removed first, since paths beginning with a slash are appended later.
 */
#include "platform/backend/rest/endpoints.h"

namespace backend {
namespace {

std::string WithoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string Resolve(const std::string& own, const std::string& base, const char* prefix) {
    // A service's own address is used without the prefix. Otherwise base "host/" and prefix "/l"
    // give "host/l", and without a base the result is empty.
    if (!own.empty()) return WithoutTrailingSlash(own);
    if (base.empty()) return {};
    return base + prefix;
}

}  // namespace

Endpoints Endpoints::FromSettings(const engine::Settings& settings) {
    const auto& b = settings.backend;
    std::string base = WithoutTrailingSlash(b.baseUrl);
    Endpoints e;
    e.auth = Resolve(b.authUrl, base, "/identitytoolkit.googleapis.com");
    e.secureToken = Resolve(b.secureTokenUrl, base, "/securetoken.googleapis.com");
    e.database = Resolve(b.databaseUrl, base, "");
    e.storage = Resolve(b.storageUrl, base, "");
    e.links = Resolve(b.linksUrl, base, "/firebasedynamiclinks.googleapis.com");
    e.linkDomain = Resolve(settings.shortLinkDomain, base, "/l");
    e.messaging = Resolve(b.messagingUrl, base, "/fcm.googleapis.com");
    e.analytics = Resolve(b.analyticsUrl, base, "");
    e.social = Resolve(b.socialUrl, base, "/dev/social");
    e.apiKey = b.apiKey;
    e.appId = b.appId;
    e.projectId = b.projectId;
    e.bucket = b.storageBucket;
    return e;
}

bool Endpoints::IsComplete() const {
    // Leaves out linkDomain and social. A non-empty base fills all the addresses listed, so then
    // the bucket decides.
    for (const auto* url :
         {&auth, &secureToken, &database, &storage, &links, &messaging, &analytics}) {
        if (url->empty()) return false;
    }
    return !bucket.empty();
}

}  // namespace backend

#pragma once
// What a short link is made from, and what the service answers.
#include <string>
#include <vector>

namespace backend {

struct AndroidParameters {
    std::string packageName;
};

struct IOSParameters {
    std::string bundleId;
    std::string appStoreId;
};

struct SocialMetaTagParameters {
    std::string title;
    std::string description;
    std::string imageUrl;
};

struct DynamicLinkComponents {
    std::string link;             // the long link, an http(s) address
    std::string domainUriPrefix;  // empty: the backend's own link domain
    AndroidParameters androidParameters;
    IOSParameters iosParameters;
    SocialMetaTagParameters socialMetaTagParameters;
};

enum class PathLength { Default, Short, Unguessable };

struct DynamicLinkOptions {
    PathLength pathLength = PathLength::Default;  // the service's default is unguessable
};

struct ShortDynamicLink {
    std::string url;
    std::string previewUrl;
    std::vector<std::string> warnings;  // warning messages; empty without warnings
};

struct ReceivedDynamicLink {
    std::string url;
};

}  // namespace backend

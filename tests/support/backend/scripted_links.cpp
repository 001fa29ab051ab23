/*
 * Makes short links without a network. The call's components are written into a JSON body that a
 * test can inspect, and the request can then be completed with a generated address or with a value
 * supplied by the test.
 */
#include "tests/support/backend/scripted_links.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "tests/support/backend/scripted_services.h"

namespace testing_support {
namespace {

// Any value other than the two named ones is recorded as "DEFAULT".
const char* PathLengthName(backend::PathLength length) {
    switch (length) {
        case backend::PathLength::Short:
            return "SHORT";
        case backend::PathLength::Unguessable:
            return "UNGUESSABLE";
        default:
            return "DEFAULT";
    }
}

}  // namespace

backend::Task<backend::ShortDynamicLink> ScriptedLinks::GetShortLinkAsync(
    const backend::DynamicLinkComponents& components, const backend::DynamicLinkOptions& options) {
    auto services = _services.lock();
    if (!services) return backend::CanceledTask<backend::ShortDynamicLink>();
    nlohmann::json body = {
        {"link", components.link},
        {"domainUriPrefix", components.domainUriPrefix},
        {"androidPackageName", components.androidParameters.packageName},
        {"iosBundleId", components.iosParameters.bundleId},
        {"iosAppStoreId", components.iosParameters.appStoreId},
        {"socialTitle", components.socialMetaTagParameters.title},
        {"socialDescription", components.socialMetaTagParameters.description},
        {"socialImageLink", components.socialMetaTagParameters.imageUrl},
        {"pathLength", PathLengthName(options.pathLength)},
    };
    // The fallback serves only the generated address; the recorded body keeps the empty prefix.
    std::string domain =
        components.domainUriPrefix.empty() ? "https://links.test" : components.domainUriPrefix;
    // Numbered when the request is made, so links completed out of order still keep the numbers of
    // their calls.
    int number = ++_made;
    bool isShort = options.pathLength == backend::PathLength::Short;
    return services->Submit<backend::ShortDynamicLink>(
        {RequestKind::ShortLink, components.link, body.dump()},
        [domain, number, isShort] {
            // The first link ends in "s001" if short, otherwise in "u" and sixteen digits,
            // "u0000000000000001". The widths are minimums: number 1000 gives "s1000".
            std::string suffix =
                isShort ? fmt::format("s{:03}", number) : fmt::format("u{:016}", number);
            return backend::ShortDynamicLink{
                domain + "/" + suffix, domain + "/" + suffix + "?d=1", {}};
        },
        [](const std::string& value) {
            // An address, or the whole link as CompleteShortLink writes it.
            auto json = nlohmann::json::parse(value, nullptr, false);
            // A plain address is not valid JSON, so it parses to a discarded value, fails this
            // test and is used as the link itself.
            if (!json.is_object()) return backend::ShortDynamicLink{value, value + "?d=1", {}};
            return backend::ShortDynamicLink{json.value("url", ""), json.value("previewUrl", ""),
                                             json.value("warnings", std::vector<std::string>{})};
        });
}

}  // namespace testing_support

/*
 * Covers both directions of album sharing. Outgoing, it wraps an album id in a long link with
 * store and preview details and trades it for a short one; incoming, it pulls the id back out of a
 * received address and hands it to OpenAlbumAtNextStart. Both directions need the backend's
 * default instance and log an error without it. Receiving works only after OnFacebookReady has
 * subscribed.
 */
#include "quillora/app/dynamic_link_manager.h"

#include <fmt/format.h>

#include <utility>

#include "platform/backend/dynamic_links.h"
#include "platform/engine/debug.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/settings.h"
#include "quillora/app/album_link_parser.h"
#include "quillora/core/pending_album.h"

namespace quillora {
namespace {

constexpr const char* kNoBackend = "The backend is not set up.";

backend::DynamicLinkComponents AlbumLinkDescription(const std::string& albumId) {
    const auto& settings = engine::Settings::Current();
    backend::DynamicLinkComponents components;
    // The key must match the one FindAlbumIdInLink looks for: id "42" is sent as "?albumid=42" and
    // read back as "42". The id is joined as it stands, without escaping.
    components.link = settings.deepLinkBase + "?albumid=" + albumId;
    components.domainUriPrefix = settings.shortLinkDomain;
    components.iosParameters.bundleId = settings.identifier;
    components.iosParameters.appStoreId = settings.iosStoreId;
    components.androidParameters.packageName = settings.identifier;
    components.socialMetaTagParameters.title = "You got a Quillora!";
    components.socialMetaTagParameters.description =
        std::string("Someone has created a virtual ") + "\"Quillora\"" +
        " just for you. Follow the link to download the app, point your camera at a flat "
        "surface, and watch the MAGIC!";
    components.socialMetaTagParameters.imageUrl = settings.previewImage;
    return components;
}

std::string Joined(const std::vector<std::string>& texts, const std::string& separator) {
    std::string joined;
    // The separator goes in front of a text once something has been joined, so "a" and "b" give
    // "a,b" with none at either end.
    for (const auto& text : texts) joined += (joined.empty() ? "" : separator) + text;
    return joined;
}

}  // namespace

// `callback` must hold a function, since it is called without a test. It runs exactly once on each
// path: no backend, canceled, failed or done.
void DynamicLinkManager::MakeDynamicLinkForAlbum(const std::string& albumId,
                                                 std::function<void(const std::string&)> callback) {
    auto links = backend::DynamicLinks::DefaultInstance();
    if (!links) {
        // Answered later, as a failed request is: the caller may not expect
        // its callback inside this call.
        engine::Debug::LogError("GetShortLinkAsync: " + std::string(kNoBackend));
        engine::MainThreadQueue::Instance().Post(
            [callback = std::move(callback)] { callback(""); });
        return;
    }
    backend::DynamicLinkOptions options;
    // Asks for a path too hard to guess, so that shared albums can't be found by trying short
    // links.
    options.pathLength = backend::PathLength::Unguessable;
    links->GetShortLinkAsync(AlbumLinkDescription(albumId), options)
        .ContinueWithOnMainThread(
            [callback = std::move(callback)](const backend::Task<backend::ShortDynamicLink>& task) {
                // Cancellation and failure are ruled out first, because only a task that succeeded
                // has a result to read.
                if (task.IsCanceled()) {
                    engine::Debug::LogError("GetShortLinkAsync was canceled.");
                    callback("");
                    return;
                }
                if (task.IsFaulted()) {
                    engine::Debug::LogError("GetShortLinkAsync encountered an error: " +
                                            task.Exception()->ToString());
                    callback("");
                    return;
                }
                const auto link = task.Result();  // the callback may end the task's last holder
                callback(link.url);
                // Warnings don't make the request fail: the link has already been delivered, and
                // they are only logged.
                if (!link.warnings.empty()) {
                    engine::Debug::LogWarning("GetShortLinkAsync encountered an error: " +
                                              Joined(link.warnings, ","));
                }
            });
}

void DynamicLinkManager::OnFacebookReady() {
    auto links = backend::DynamicLinks::DefaultInstance();
    // Nothing is subscribed in this case, and no retry is scheduled; links are received only if
    // this is called again with a backend present.
    if (!links) {
        engine::Debug::LogError("OnFacebookReady: " + std::string(kNoBackend));
        return;
    }
    // The handler holds a plain `this`, so the subscription must not outlive the component;
    // keeping the connection in a member ties the two together.
    _linkSubscription = links->SubscribeDynamicLinkReceived(
        [this](const backend::ReceivedDynamicLink& args) { OnDynamicLinkReceived(args); });
}

void DynamicLinkManager::OnDynamicLinkReceived(const backend::ReceivedDynamicLink& args) {
    engine::Debug::Log(fmt::format("OnDynamicLinkReceived: url {0}", args.url));
    const auto albumId = FindAlbumIdInLink(args.url);
    // An address without an album id is ignored, leaving the running scene as it is.
    if (!albumId) return;
    engine::Debug::Log("OnDynamicLinkReceived: founded albumId: " + *albumId);
    // The id comes from outside the app exactly as written in the link, so it can be refused here;
    // a refusal is only logged.
    if (!OpenAlbumAtNextStart(*albumId)) {
        engine::Debug::LogError("OnDynamicLinkReceived: unsafe albumId refused");
    }
}

}  // namespace quillora

/*
 * Follows an album's short link from the phone that makes it to another phone that opens it. The
 * creator's app asks the service for the link, plain HTTP requests then check the page and the
 * redirect behind it, and a second device receives the same link and must save the album id under
 * Deeplink. The link in `made` and the album id tie the three stages together, so each stage needs
 * the one before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/backend/dynamic_links.h"
#include "platform/engine/scene_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/app/dynamic_link_manager.h"
#include "quillora/core/firebase_initialize.h"
#include "quillora/core/local_saver.h"
#include "tests/integration/live_backend.h"

namespace quillora {
namespace {

using testing::HasSubstr;

class ShortLinkTest : public testing_support::LiveBackend {};

TEST_F(ShortLinkTest, AnAlbumsShortLinkShowsTheAppsTextsLeadsToTheLongLinkAndOpensTheAlbum) {
    auto creator = NewDevice();
    Use(creator);
    const std::string albumId = DatabaseManager::CreatAlbumId();
    const std::string longLink = "https://quillora.app/album?albumid=" + albumId;

    std::optional<std::string> made;
    DynamicLinkManager::MakeDynamicLinkForAlbum(albumId,
                                                [&](const std::string& link) { made = link; });
    ASSERT_TRUE(RunUntil([&] { return made.has_value(); }));
    const std::string prefix = service.LinkDomain() + "/";
    ASSERT_EQ(made->rfind(prefix, 0), 0u) << *made;
    // Cutting off the base URL leaves a path that starts with a slash, such as "/l/" and 17 more
    // characters, 20 in all; the same client can then request it.
    const std::string path = made->substr(service.BaseUrl().size());
    EXPECT_EQ(path.size(), std::string("/l/").size() + 17) << path;

    auto http = Http();
    auto page = http.Get(path);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    const std::string title = "You got a Quillora!";
    // The quotes are written as &quot; because the text is compared with the page's HTML source,
    // not with what a browser shows.
    const std::string description =
        "Someone has created a virtual &quot;Quillora&quot; just for you. Follow the link to "
        "download the app, point your camera at a flat surface, and watch the MAGIC!";
    EXPECT_THAT(page->body, HasSubstr("<meta property=\"og:title\" content=\"" + title + "\">"));
    EXPECT_THAT(page->body,
                HasSubstr("<meta property=\"og:description\" content=\"" + description + "\">"));
    EXPECT_THAT(page->body, HasSubstr("<meta property=\"og:image\" "
                                      "content=\"https://quillora.app/preview.jpg\">"));
    EXPECT_THAT(page->body, HasSubstr("<h1>" + title + "</h1>"));
    EXPECT_THAT(page->body, HasSubstr("<p>" + description + "</p>"));
    EXPECT_THAT(page->body, HasSubstr("<a href=\"" + longLink + "\">"));

    // The same path with redirect=1 answers with a redirect instead of the page. The check sees
    // the 302 itself only as long as the client does not follow it.
    auto redirect = http.Get(path + "?redirect=1");
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->status, 302);
    EXPECT_EQ(redirect->get_header_value("Location"), longLink);

    // Another phone opened by the link leaves its album for the next start.
    auto viewer = NewDevice();
    Use(viewer);
    engine::SceneManager::RegisterScene("Main", [](engine::Scene& built) {
        auto* object = built.CreateObject("Backend");
        auto* firebase = object->AddComponent<FirebaseInitialize>();
        auto* links = object->AddComponent<DynamicLinkManager>();
        // The listener is added while the scene is being built, before the test waits for
        // Firebase, so the links component hears of readiness when it comes.
        firebase->OnFirebaseReady.AddListener([links] { links->OnFacebookReady(); });
    });
    engine::SceneManager::LoadScene("Main");
    // The link is delivered only once Firebase is ready, as the links component is told to start
    // by that same event.
    ASSERT_TRUE(RunUntil([] { return FirebaseInitialize::IsFirebaseReady(); }));
    backend::DynamicLinks::DefaultInstance()->SimulateReceived(*made);
    ASSERT_TRUE(
        RunUntil([&] { return LocalSaver::GetString(LocalSaver::SaverVar::Deeplink) != ""; }));
    EXPECT_EQ(LocalSaver::GetString(LocalSaver::SaverVar::Deeplink), albumId);
    EXPECT_TRUE(scene.Log().Contains("OnDynamicLinkReceived: url " + longLink));
}

}  // namespace
}  // namespace quillora

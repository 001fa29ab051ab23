#include <gtest/gtest.h>

#include "tests/server/running_service.h"

namespace {

using nlohmann::json;
using testing_support::RunningService;

json LinkRequest(RunningService& service, const std::string& link, const std::string& option) {
    return {{"dynamicLinkInfo",
             {{"domainUriPrefix", service.Service().LinkDomain()},
              {"link", link},
              {"socialMetaTagInfo",
               {{"socialTitle", "Ann's <b>trip</b>"},
                {"socialDescription", "Pages & \"photos\""},
                {"socialImageLink", "https://img.example.test/c.jpg?a=1&b=2"}}}}},
            {"suffix", {{"option", option}}}};
}

std::string CreatePath(RunningService& service) {
    return "/firebasedynamiclinks.googleapis.com/v1/shortLinks?key=" + service.Service().ApiKey();
}

TEST(Links, ShortLinksServeAnEscapedPreviewAndRedirect) {
    RunningService service;
    const std::string longLink = "https://quillora.app/open?albumid=a1";
    auto created =
        service.PostJson(CreatePath(service), LinkRequest(service, longLink, "UNGUESSABLE"));
    std::string shortLink = created["shortLink"];
    std::string prefix = service.Service().LinkDomain() + "/";
    ASSERT_EQ(shortLink.rfind(prefix, 0), 0u) << shortLink;
    std::string suffix = shortLink.substr(prefix.size());
    EXPECT_EQ(suffix.size(), 17u);
    EXPECT_EQ(
        suffix.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
        std::string::npos);
    EXPECT_EQ(created["previewLink"], shortLink + "?d=1");
    // The same request gives the same link; another option another one.
    EXPECT_EQ(service.PostJson(CreatePath(service), LinkRequest(service, longLink, "UNGUESSABLE")),
              created);
    std::string shortOne =
        service.PostJson(CreatePath(service), LinkRequest(service, longLink, "SHORT"))["shortLink"];
    EXPECT_GE(shortOne.size() - prefix.size(), 4u);
    EXPECT_LT(shortOne.size(), shortLink.size());

    auto page = service.Http().Get("/l/" + suffix + "?d=1");
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    for (const char* expected : {
             R"(<meta property="og:title" content="Ann&#39;s &lt;b&gt;trip&lt;/b&gt;">)",
             R"(<meta property="og:description" content="Pages &amp; &quot;photos&quot;">)",
             R"(<meta property="og:image" content="https://img.example.test/c.jpg?a=1&amp;b=2">)",
             R"(<h1>Ann&#39;s &lt;b&gt;trip&lt;/b&gt;</h1>)",
             R"(<a href="https://quillora.app/open?albumid=a1">)",
         }) {
        EXPECT_NE(page->body.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(page->body.find("<b>"), std::string::npos);
    EXPECT_EQ(page->body.find("http-equiv=\"refresh\""), std::string::npos);
    EXPECT_NE(service.Http().Get("/l/" + suffix)->body.find("http-equiv=\"refresh\""),
              std::string::npos);

    for (auto [path, headers] :
         {std::pair{"/l/" + suffix + "?redirect=1", httplib::Headers{}},
          std::pair{"/l/" + suffix, httplib::Headers{{"Accept", "application/json"}}}}) {
        auto redirect = service.Http().Get(path, headers);
        EXPECT_EQ(redirect->status, 302) << path;
        EXPECT_EQ(redirect->get_header_value("Location"), longLink) << path;
    }
    auto resolved = service.Http().Get("/firebasedynamiclinks.googleapis.com/v1/shortLinks/" +
                                       suffix + ":resolve?key=" + service.Service().ApiKey());
    EXPECT_EQ(json::parse(resolved->body), json({{"link", longLink}}));
    EXPECT_EQ(service.Http().Get("/l/NoSuchSuffix")->status, 404);

    service.Restart();
    // The link keeps its suffix across a restart even though the port moved.
    EXPECT_EQ(service.Http().Get("/l/" + suffix + "?redirect=1")->get_header_value("Location"),
              longLink);
}

TEST(Links, BadRequestsAreRefused) {
    RunningService service;
    auto wrongDomain = LinkRequest(service, "https://quillora.app/", "UNGUESSABLE");
    wrongDomain["dynamicLinkInfo"]["domainUriPrefix"] = "https://elsewhere.example.test";
    auto badImage = LinkRequest(service, "https://quillora.app/", "UNGUESSABLE");
    badImage["dynamicLinkInfo"]["socialMetaTagInfo"]["socialImageLink"] = "javascript:alert(1)";
    const json cases[] = {
        LinkRequest(service, "javascript:alert(1)", "UNGUESSABLE"),
        LinkRequest(service, "https://quillora.app/a b", "UNGUESSABLE"),
        LinkRequest(service, "https://quillora.app/", "LONG"),
        wrongDomain,
        badImage,
        json::object(),
    };
    for (const auto& request : cases) {
        int status = 0;
        auto reply = service.PostJson(CreatePath(service), request, &status);
        EXPECT_EQ(status, 400) << request;
        EXPECT_EQ(RunningService::ErrorMessage(reply).rfind("INVALID_ARGUMENT", 0), 0u) << request;
    }
    auto noKey = service.PostJson("/firebasedynamiclinks.googleapis.com/v1/shortLinks",
                                  LinkRequest(service, "https://quillora.app/", "SHORT"));
    EXPECT_EQ(RunningService::ErrorMessage(noKey), "API_KEY_INVALID");
}

TEST(Links, LinksLeadOnlyBelowTheServicesLinkTargets) {
    RunningService service;
    service.RestartWithLinkTargets({"https://quillora.app/album", "https://help.quillora.app"});
    for (const char* link : {
             "https://evil.test/login",
             "https://quillora.app/albumevil",
             "https://quillora.app/",
             "https://help.quillora.app.evil.test/",
             "https://help.quillora.app@evil.test/",
             "http://quillora.app/album",
         }) {
        int status = 0;
        auto reply =
            service.PostJson(CreatePath(service), LinkRequest(service, link, "SHORT"), &status);
        EXPECT_EQ(status, 400) << link;
        EXPECT_EQ(RunningService::ErrorMessage(reply),
                  "INVALID_ARGUMENT : link must lie below a link target of this service: "
                  "https://quillora.app/album, https://help.quillora.app")
            << link;
    }
    for (const char* link : {"https://quillora.app/album?albumid=a1", "https://quillora.app/album",
                             "https://help.quillora.app#faq", "https://help.quillora.app/x"}) {
        int status = 0;
        service.PostJson(CreatePath(service), LinkRequest(service, link, "SHORT"), &status);
        EXPECT_EQ(status, 200) << link;
    }

    // A link stored while the targets were wider leads nowhere once they narrow.
    const std::string help = service.PostJson(
        CreatePath(service),
        LinkRequest(service, "https://help.quillora.app/x", "UNGUESSABLE"))["shortLink"];
    const std::string suffix = help.substr(help.rfind('/') + 1);
    service.RestartWithLinkTargets({"https://quillora.app/album"});
    auto redirect = service.Http().Get("/l/" + suffix + "?redirect=1");
    EXPECT_EQ(redirect->status, 404);
    EXPECT_FALSE(redirect->has_header("Location"));
    auto page = service.Http().Get("/l/" + suffix);
    EXPECT_EQ(page->status, 404);
    EXPECT_EQ(page->body.find("help.quillora.app"), std::string::npos);
    EXPECT_EQ(service.Http()
                  .Get("/firebasedynamiclinks.googleapis.com/v1/shortLinks/" + suffix +
                       ":resolve?key=" + service.Service().ApiKey())
                  ->status,
              404);
}

}  // namespace

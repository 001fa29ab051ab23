// The link's web page in a real browser: headless Chromium, driven over its
// DevTools pipe, against the service on loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/browser/headless_browser.h"
#include "protocol/percent_encoding.h"
#include "server/preview_page.h"
#include "tests/server/running_service.h"
#include "tests/support/file_text.h"

namespace {

using browser::HeadlessBrowser;
using nlohmann::json;
using testing_support::RunningService;

// Holds tags, an ampersand, quotes and an image whose onerror would run a script. Inserted as
// markup it would create elements; inserted as text it reads back exactly as written here.
const std::string kTitle = "<b>Ann</b> & Bo's \"trip\" <img src=x onerror=alert(1)>";

std::string MediaFile(const std::string& name) {
    return testing_support::ReadFileText(std::string(QUILLORA_TEST_MEDIA_DIR) + "/" + name);
}

// An uploaded file's download address.
std::string UploadedUrl(RunningService& service, const std::string& token, const std::string& name,
                        const std::string& file, const std::string& type) {
    // Uploads the media file under `name` and builds the address from the token in the reply. The
    // address works without an Authorization header, so it can stand in the album's record for a
    // page to load. The check is an EXPECT because ASSERT macros cannot be used in a function that
    // returns a value.
    auto reply = service.Http().Post("/v0/b/quillora/o?name=" + protocol::PercentEncode(name),
                                     httplib::Headers{{"Authorization", "Bearer " + token}},
                                     MediaFile(file), type);
    EXPECT_EQ(reply->status, 200) << reply->body;
    return service.Service().BaseUrl() + "/v0/b/quillora/o/" + protocol::PercentEncode(name) +
           "?alt=media&token=" + json::parse(reply->body)["downloadTokens"].get<std::string>();
}

// An album of a cover and twelve pages (the second a video) and its short link's path.
std::string ShareAlbum(RunningService& service) {
    auto ann = service.SignUp("ann@example.test");
    const std::string id = "-Nq1Album";
    json pages;
    // One photo serves eleven of the pages, so the whole album takes three uploads: this one, the
    // video and the cover.
    const std::string photo =
        UploadedUrl(service, ann.idToken, "albums/" + id + "/1.jpg", "page.jpg", "image/jpeg");
    const std::string video =
        UploadedUrl(service, ann.idToken, "albums/" + id + "/2.mp4", "landscape.mp4", "video/mp4");
    // Keys run from i1 to i12, and JSON objects here are sorted as text, which puts i10 before i2.
    // Finding the video on page 2 in the browser test thus shows that pages go by number and not
    // by text order.
    for (int page = 1; page <= 12; ++page) {
        pages["i" + std::to_string(page)] = page == 2
                                                ? json{{"type", "video"}, {"url_media", video}}
                                                : json{{"type", "image"}, {"url_media", photo}};
    }
    json record = {{"pages", pages},
                   {"cover",
                    {{"url_image", UploadedUrl(service, ann.idToken, "albums/" + id + "/0.jpg",
                                               "cover.jpg", "image/jpeg")},
                     {"title", kTitle},
                     {"color", "white"}}},
                   {"creation_date", "24.12.2026"}};
    // The record is written with the token of the account that uploaded its files, before the link
    // to it is made and opened.
    auto written = service.Http().Put("/albums/" + id + ".json?auth=" + ann.idToken, record.dump(),
                                      "application/json");
    EXPECT_EQ(written->status, 200) << written->body;
    auto link = service.PostJson(
        "/firebasedynamiclinks.googleapis.com/v1/shortLinks?key=" + service.Service().ApiKey(),
        {{"dynamicLinkInfo",
          {{"domainUriPrefix", service.Service().LinkDomain()},
           {"link", "https://quillora.app/album?albumid=" + id},
           {"socialMetaTagInfo",
            {{"socialTitle", "You got a Quillora!"}, {"socialDescription", "Follow the link"}}}}}});
    std::string shortLink = link["shortLink"];
    // The short link is absolute and starts with the service's base address. Cutting that off
    // leaves the path, beginning with /l/, which the HTTP client needs and to which the browser
    // test adds the base again.
    return shortLink.substr(service.Service().BaseUrl().size());
}

TEST(LinkPage, ABrowserShowsTheCoverTurnsAPageOnAClickAndShowsMarkupAsText) {
    // Declared before the browser, so the browser is destroyed first and the service is there for
    // as long as the page is open.
    RunningService service;
    const std::string url = service.Service().BaseUrl() + ShareAlbum(service);
    HeadlessBrowser browser(480, 900);
    ASSERT_TRUE(browser.Running()) << browser.Error();
    ASSERT_TRUE(browser.Open(url)) << browser.Error();
    // The record is read after the load; the book appears when it is in.
    ASSERT_EQ(browser.Evaluate(R"(new Promise(done => {
        const shown = () => document.querySelector('#book .leaf.current');
        if (shown()) return done(true);
        new MutationObserver(() => shown() && done(true))
            .observe(document.body, {subtree: true, childList: true, attributes: true});
    }))"),
              json(true))
        << browser.Error();
    EXPECT_EQ(browser.Evaluate("location.pathname.startsWith('/l/')"), json(true))
        << "the page stays; an album link does not move on";
    EXPECT_EQ(browser.Evaluate("document.querySelector('#book .cover .title').textContent"),
              json(kTitle));
    // No bold element in the book and no image in the title: the markup in kTitle made no
    // elements.
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('#book b, #book .title img').length"),
              json(0));
    // The cover is a leaf as well, so twelve pages make 13 leaves, and the cover is the one shown
    // first.
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('#book .leaf').length"), json(13));
    EXPECT_EQ(
        browser.Evaluate("document.querySelector('#book .cover').classList.contains('current')"),
        json(true));
    // Waiting for decode() makes sure that the picture has loaded, as naturalWidth is 0 until
    // then. The 300 is the width of the image file itself, whatever size the layout gives it.
    EXPECT_EQ(
        browser.Evaluate("document.querySelector('#book .cover .photo').decode()"
                         ".then(() => document.querySelector('#book .cover .photo').naturalWidth)"),
        json(300));
    // Without playsInline, Safari on iPhones opens a video full screen instead of playing it
    // within the leaf.
    EXPECT_EQ(
        browser.Evaluate("document.querySelector('.leaf[data-page=\"2\"] video').playsInline"),
        json(true));
    // The IDs are compared as a list, so the order of the two store links counts too.
    EXPECT_EQ(browser.Evaluate("[...document.querySelectorAll('.stores a')].map(a => a.id)"),
              json({"app-store", "play-store"}));

    // Screenshots go under QUILLORA_TEST_TMP, or under the working directory when it is not set.
    // They are kept after the test for someone to look at.
    const char* tmp = std::getenv("QUILLORA_TEST_TMP");
    const std::filesystem::path shots = std::filesystem::path(tmp ? tmp : ".") / "link_page";
    std::filesystem::create_directories(shots);
    ASSERT_TRUE(browser.Screenshot(shots / "cover.png")) << browser.Error();

    // Works out the middle of the stage in viewport coordinates: a stage at left 40 and 400 wide
    // gives x = 240. The click is sent to that point and not to an element, so it lands on
    // whatever is on top there.
    auto box = browser.Evaluate(
        "(r => [r.left + r.width / 2, r.top + r.height / 2])("
        "document.querySelector('#book .stage').getBoundingClientRect())");
    ASSERT_TRUE(box.is_array()) << browser.Error();
    ASSERT_TRUE(browser.Click(box[0].get<double>(), box[1].get<double>())) << browser.Error();
    // Data attributes are always strings, hence "1" and not the number 1.
    EXPECT_EQ(browser.Evaluate("document.getElementById('book').dataset.current"), json("1"));
    EXPECT_EQ(browser.Evaluate("document.querySelector('.leaf[data-page=\"1\"]').classList"
                               ".contains('current')"),
              json(true));
    // The counter leaves out the cover: 13 leaves, but "of 12".
    EXPECT_EQ(browser.Evaluate("document.querySelector('.counter').textContent"),
              json("Page 1 of 12"));
    // Photographed once the turn has ended, with the first page's photo decoded.
    browser.Evaluate(
        "Promise.all([...document.getAnimations().map(a => a.finished),"
        "document.querySelector('.leaf[data-page=\"1\"] img').decode()])");
    ASSERT_TRUE(browser.Screenshot(shots / "page_1.png")) << browser.Error();
    // A floor on the file's size, to catch an empty or cut-off picture; what it shows is not
    // compared.
    EXPECT_GT(std::filesystem::file_size(shots / "page_1.png"), 1000u);
}

// Without scripts (and for link-preview fetchers) the page is the plain
// preview with the store buttons; the book's place is hidden.
TEST(LinkPage, TheServedPageIsThePlainPreviewUntilAScriptFillsTheBook) {
    RunningService service;
    // The HTTP client runs no scripts, so it sees the page just as the service sends it.
    auto page = service.Http().Get(ShareAlbum(service));
    ASSERT_EQ(page->status, 200);
    // The book's section comes hidden and empty and carries the album's ID in data-album. The
    // script tag is deferred, so it runs once the document has been parsed.
    for (const char* expected : {
             R"(<meta property="og:title" content="You got a Quillora!">)",
             R"(<h1>You got a Quillora!</h1>)",
             R"(<section id="book" data-album="-Nq1Album" hidden></section>)",
             R"(<script src="/web/book.js" defer></script>)",
             R"(id="app-store" href="https://apps.apple.com/app/id1000000000")",
             R"(id="play-store" href="https://play.google.com/store/apps/details?id=app.quillora")",
         }) {
        EXPECT_NE(page->body.find(expected), std::string::npos) << expected;
    }
    // A page with a book must not refresh itself to the link's target, or the reader would be
    // taken away from the album. The last test checks the opposite case.
    EXPECT_EQ(page->body.find("http-equiv=\"refresh\""), std::string::npos);
    // With 'self' the browser accepts scripts from the page's own origin, which is why book.js is
    // a file of the service.
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self'"),
              std::string::npos);
    EXPECT_EQ(service.Http().Get("/web/book.js")->get_header_value("Content-Type"),
              "text/javascript; charset=utf-8");
}

TEST(LinkPage, OnlyALinkToAnExistingAlbumBecomesABook) {
    struct Case {
        const char* link;
        const char* albumId;
    };
    // An empty string means that the link names no album. The parameter's name matches in any case
    // and need not come first. An ID with other characters is turned down after decoding: a%22b
    // stands for a"b, which could break out of the data-album attribute.
    for (const Case& c : {Case{"https://quillora.app/album?albumid=-Nq1_x", "-Nq1_x"},
                          Case{"https://quillora.app/album?x=1&AlbumId=abc", "abc"},
                          Case{"https://quillora.app/album?albumid=", ""},
                          Case{"https://quillora.app/album?albumid=a%22b", ""},
                          Case{"https://quillora.app/album?albumid=<b>", ""},
                          Case{"https://quillora.app/album", ""}}) {
        EXPECT_EQ(server::AlbumIdOfLink(c.link), c.albumId) << c.link;
    }
    RunningService service;
    // NoSuchAlbum is well formed as an ID, and no such record was written. The missing book
    // therefore comes from looking the album up, not from the check of its form.
    auto created = service.PostJson(
        "/firebasedynamiclinks.googleapis.com/v1/shortLinks?key=" + service.Service().ApiKey(),
        {{"dynamicLinkInfo",
          {{"domainUriPrefix", service.Service().LinkDomain()},
           {"link", "https://quillora.app/album?albumid=NoSuchAlbum"}}}});
    std::string shortLink = created["shortLink"];
    auto page = service.Http().Get(shortLink.substr(service.Service().BaseUrl().size()));
    EXPECT_EQ(page->body.find("id=\"book\""), std::string::npos);
    // With no book to show, the page goes back to being a step on the way and sends the browser on
    // by a refresh.
    EXPECT_NE(page->body.find("http-equiv=\"refresh\""), std::string::npos);
}

}  // namespace

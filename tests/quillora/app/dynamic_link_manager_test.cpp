/*
 * Checks album links in both directions. To share an album, a test asks for a short link, finds
 * the pending request in the test backend, completes, cancels or fails it, and runs a frame so
 * that the answer reaches the caller on the main thread. To receive one, the start-up scene runs,
 * the backend raises an address, and a usable album id is put in the saved Deeplink entry while
 * the scene is built again. The order of log lines and answers is checked too, since callers get
 * their answer at a fixed point relative to them.
 */
#include "quillora/app/dynamic_link_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/backend/exception.h"
#include "platform/engine/settings.h"
#include "quillora/core/local_saver.h"
#include "tests/quillora/app/startup_scene.h"

namespace quillora {
namespace {

using testing_support::RequestKind;

class DynamicLinkManagerTest : public StartupSceneTest {
  protected:
    // Asks for the link of "-NaB3xYz" and records every answer.
    void RequestLink() {
        // Noting the log's length inside the callback shows whether a line was written before or
        // after the caller got its answer.
        DynamicLinkManager::MakeDynamicLinkForAlbum("-NaB3xYz", [this](const std::string& link) {
            answers.push_back(link);
            logLinesAtAnswer = scene.Log().Lines().size();
        });
    }
    // Gives the request's position in the backend's full list, not among the pending ones. An
    // answered request is no longer pending, so a test may ask repeatedly as long as it answers
    // each request first. The check does not stop the test, hence the fallback to 0 when nothing
    // is pending.
    std::size_t RequestIndex() const {
        const auto pending = backend->Pending(RequestKind::ShortLink);
        EXPECT_EQ(pending.size(), 1u);
        return pending.empty() ? 0 : pending[0];
    }

    // Keeps every answer in order, so a callback that ran twice would show as two entries.
    std::vector<std::string> answers;
    std::size_t logLinesAtAnswer = 0;
};

TEST_F(DynamicLinkManagerTest, DescribesTheAlbumsLinkFromTheBuildsSettings) {
    // Every value is distinct, so a setting put under the wrong key would show. The identifier
    // alone is expected twice, as Android package name and as iOS bundle id.
    auto settings = engine::Settings::Current();
    settings.deepLinkBase = "https://quillora.app/book";
    settings.shortLinkDomain = "https://share.quillora.app";
    settings.identifier = "app.quillora.test";
    settings.iosStoreId = "123456789";
    settings.previewImage = "https://quillora.app/p.jpg";
    engine::Settings::Set(settings);

    RequestLink();
    const auto request = backend->Requests()[RequestIndex()];
    // Comparing parsed JSON ignores key order and spacing, but a missing or additional key still
    // fails.
    EXPECT_EQ(nlohmann::json::parse(request.body),
              (nlohmann::json{
                  {"link", "https://quillora.app/book?albumid=-NaB3xYz"},
                  {"domainUriPrefix", "https://share.quillora.app"},
                  {"androidPackageName", "app.quillora.test"},
                  {"iosBundleId", "app.quillora.test"},
                  {"iosAppStoreId", "123456789"},
                  {"socialTitle", "You got a Quillora!"},
                  {"socialDescription",
                   "Someone has created a virtual \"Quillora\" just for you. Follow the link to "
                   "download the app, point your camera at a flat surface, and watch the MAGIC!"},
                  {"socialImageLink", "https://quillora.app/p.jpg"},
                  {"pathLength", "UNGUESSABLE"},
              }));

    backend->Complete(RequestIndex());
    EXPECT_TRUE(answers.empty()) << "the answer comes on the main thread";
    scene.RunFrames(1);
    EXPECT_EQ(answers, std::vector<std::string>{"https://share.quillora.app/u0000000000000001"});
    EXPECT_TRUE(scene.Log().Lines().empty());
}

TEST_F(DynamicLinkManagerTest, AFailedRequestAnswersEmptyOnceAfterLoggingWhy) {
    const struct {
        const char* name;
        std::function<void(std::size_t)> answer;
        std::string line;
    } cases[] = {
        {"cancelled", [this](std::size_t i) { backend->Cancel(i); },
         "error: GetShortLinkAsync was canceled."},
        {"failed",
         [this](std::size_t i) {
             // One exception nested in another: the expected line wraps them in an
             // AggregateException and then names each in turn, "quota" before "429".
             backend->FailWith(i, std::make_shared<backend::Exception>(
                                      "quota", std::make_shared<backend::Exception>("429")));
         },
         "error: GetShortLinkAsync encountered an error: backend::AggregateException: One or more "
         "errors occurred. (quota) ---> backend::Exception: quota ---> backend::Exception: 429"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        // Emptied for each case, so that the length noted in the callback counts only this
        // request's lines.
        scene.Log().Clear();
        RequestLink();
        c.answer(RequestIndex());
        // One frame is enough to deliver an answer; the second gives a repeated one the chance to
        // appear.
        scene.RunFrames(2);
        EXPECT_EQ(answers, std::vector<std::string>{""});
        EXPECT_EQ(LevelledLines(scene.Log()), std::vector<std::string>{c.line});
        // A length of 1 means the error was already in the log when the caller received the empty
        // link.
        EXPECT_EQ(logLinesAtAnswer, 1u);
    }
}

TEST_F(DynamicLinkManagerTest, WarningsAreLoggedAfterTheCallerHasTheLink) {
    RequestLink();
    // Warnings do not cost the caller the link. They are joined with a comma into one line, "one"
    // and "two" giving "one,two".
    backend->CompleteShortLink(RequestIndex(), {"https://links.test/abc", "", {"one", "two"}});
    scene.RunFrames(1);
    EXPECT_EQ(answers, std::vector<std::string>{"https://links.test/abc"});
    EXPECT_EQ(logLinesAtAnswer, 0u);
    EXPECT_EQ(LevelledLines(scene.Log()),
              std::vector<std::string>{"warning: GetShortLinkAsync encountered an error: one,two"});
}

// An id is logged as found before it is checked, so "../../prefs" gives both an info and an error
// line but is neither stored nor followed by a reload. "a%2Fb" is stored undecoded.
TEST_F(DynamicLinkManagerTest, AReceivedLinkWithAnAlbumIdLeavesItForTheNextStart) {
    const struct {
        std::string url;
        std::optional<std::string> stored;  // none: the link changes nothing
        std::vector<std::string> logAfterUrl;
    } cases[] = {
        {"https://quillora.app/album?albumid=-NaB3xYz",
         "-NaB3xYz",
         {"info: OnDynamicLinkReceived: founded albumId: -NaB3xYz"}},
        {"https://quillora.app/album?ALBUMID=-NaB3xYz&x=1",
         "-NaB3xYz",
         {"info: OnDynamicLinkReceived: founded albumId: -NaB3xYz"}},
        {"https://quillora.app/albumid=-Nq",
         "-Nq",
         {"info: OnDynamicLinkReceived: founded albumId: -Nq"}},
        {"https://quillora.app/album/?x=1", std::nullopt, {}},
        {"https://quillora.app/album?albumid=../../prefs",
         std::nullopt,
         {"info: OnDynamicLinkReceived: founded albumId: ../../prefs",
          "error: OnDynamicLinkReceived: unsafe albumId refused"}},
        {"https://quillora.app/album?albumid=a%2Fb",
         "a%2Fb",
         {"info: OnDynamicLinkReceived: founded albumId: a%2Fb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A known earlier value makes an ignored link visible: it has to survive, not be blanked.
        LocalSaver::SetString(LocalSaver::SaverVar::Deeplink, "earlier");
        Start();
        // Taken after Start, which builds the scene itself, so the difference counts only reloads
        // caused by the link.
        const int buildsBefore = builds;
        scene.Log().Clear();

        backend->RaiseReceivedLink(c.url);
        scene.RunFrames(1);
        auto expected = c.logAfterUrl;
        // The address is logged first for every link, with or without an id, so the table lists
        // only what follows.
        expected.insert(expected.begin(), "info: OnDynamicLinkReceived: url " + c.url);
        EXPECT_EQ(LevelledLines(scene.Log()), expected);
        EXPECT_EQ(LocalSaver::GetString(LocalSaver::SaverVar::Deeplink),
                  c.stored.value_or("earlier"));
        EXPECT_EQ(builds - buildsBefore, c.stored ? 1 : 0);
    }
}

TEST_F(DynamicLinkManagerTest, LinksAreHandledOnlyOnceTheBackendIsReady) {
    // Has to be set before Start, because the status is checked during start-up.
    backend->SetDependencyStatus(backend::DependencyStatus::UnavailableMissing);
    Start();
    backend->RaiseReceivedLink("https://quillora.app/album?albumid=-NaB3xYz");
    scene.RunFrames(3);
    EXPECT_EQ(LocalSaver::GetString(LocalSaver::SaverVar::Deeplink), "");

    // The link is not raised again, so the one from before the repair must have been kept until
    // the backend was ready.
    backend->Complete(backend->Pending(RequestKind::FixDependencies)[0]);
    scene.RunFrames(2);
    EXPECT_EQ(LocalSaver::GetString(LocalSaver::SaverVar::Deeplink), "-NaB3xYz");
    // One build comes from Start and one from the reload that the link causes.
    EXPECT_EQ(builds, 2);
}

}  // namespace
}  // namespace quillora

/*
 * Tests the two stages a link passes on its way to a running app. First comes a filter that
 * accepts or refuses a link from its text and the settings alone, checked against a table of
 * links. Then comes a socket file in the data folder: SendLink plays the sender and
 * LinkSocketServer the app, both in this process. The fixture's handler records or refuses what
 * arrives, and its answer becomes the outcome the sender gets back.
 */
#include "apps/quillora/link_socket.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quillora {
namespace {

engine::Settings SettingsWithShortLinks() {
    engine::Settings settings;
    settings.backend.baseUrl = "http://127.0.0.1:4000";
    return settings;
}

TEST(RefuseForeignLinkTest, TakesOurLinksOnly) {
    const auto settings = SettingsWithShortLinks();
    struct Case {
        std::string link;
        bool taken;
    };
    for (const auto& c : std::vector<Case>{
             {"https://quillora.app/album?albumid=abc", true},
             {"https://quillora.app/album", true},
             {"http://127.0.0.1:4000/l/Xy12", true},
             // Same beginning, another host or path.
             {"https://quillora.app/albumevil?albumid=abc", false},
             {"https://quillora.app.evil.test/album?albumid=abc", false},
             {"http://127.0.0.1:40000/l/Xy12", false},
             {"https://evil.test/album?albumid=abc", false},
             {"file:///etc/passwd", false},
             {"https://quillora.app/album?albumid=a b", false},
             {"", false},
         }) {
        // The function returns the reason for a refusal, so an empty result means the link is
        // taken.
        EXPECT_EQ(!RefuseForeignLink(c.link, settings).has_value(), c.taken) << c.link;
    }
    EXPECT_EQ(*RefuseForeignLink("https://evil.test/x", settings),
              "not a link of this app: https://evil.test/x (its links start with "
              "https://quillora.app/album or http://127.0.0.1:4000/l)");
}

class LinkSocketTest : public testing::Test {
  protected:
    // Returns a copy made under the lock, so a test can compare it while the server may still call
    // the handler.
    std::vector<std::string> Received() {
        std::lock_guard lock(_mutex);
        return _received;
    }
    // A refused link returns before it is recorded, so Received holds accepted links only. The
    // lambda captures the fixture, so a server using it must be destroyed before the fixture is.
    LinkSocketServer::Handler Handler() {
        return [this](const std::string& link) -> std::optional<std::string> {
            if (link.find("bad") != std::string::npos) return "bad link";
            std::lock_guard lock(_mutex);
            _received.push_back(link);
            return std::nullopt;
        };
    }

    testing_support::TempDir _dir;
    std::mutex _mutex;
    std::vector<std::string> _received;
};

TEST_F(LinkSocketTest, DeliversAndRefusesOverAnOwnerOnlySocket) {
    // Deeper than a socket address holds, as data folders may be.
    const auto folder = _dir.Path() / std::string(120, 'd');
    LinkSocketServer server(Handler());
    // An empty result is success. The test never creates the folder, so Listen has to cope with a
    // missing one.
    ASSERT_FALSE(server.Listen(folder));

    struct stat socketFolder {};
    struct stat socket {};
    ASSERT_EQ(::stat(LinkSocketPath(folder).parent_path().c_str(), &socketFolder), 0);
    ASSERT_EQ(::stat(LinkSocketPath(folder).c_str(), &socket), 0);
    // The mask drops the file type bits and leaves the permissions: nothing for group or others.
    EXPECT_EQ(socketFolder.st_mode & 0777, 0700u);
    EXPECT_EQ(socket.st_mode & 0777, 0600u);

    const auto taken = SendLink(folder, "link-one");
    EXPECT_EQ(taken.outcome, LinkDelivery::Outcome::Taken);
    const auto refused = SendLink(folder, "bad-one");
    EXPECT_EQ(refused.outcome, LinkDelivery::Outcome::Refused);
    EXPECT_EQ(refused.text, "bad link");
    // A second line would reach the app unchecked.
    EXPECT_EQ(SendLink(folder, "link-two\nbad").outcome, LinkDelivery::Outcome::Refused);
    EXPECT_EQ(Received(), std::vector<std::string>{"link-one"});
}

TEST_F(LinkSocketTest, OneAppPerFolderAndStaleSocketsReplaced) {
    EXPECT_EQ(SendLink(_dir.Path(), "link").outcome, LinkDelivery::Outcome::NoApp);
    {
        LinkSocketServer first(Handler());
        ASSERT_FALSE(first.Listen(_dir.Path()));
        LinkSocketServer second(Handler());
        const auto error = second.Listen(_dir.Path());
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("an app already runs on"), std::string::npos) << *error;
        // The failed second Listen must leave the first server's socket in place and answering.
        EXPECT_EQ(SendLink(_dir.Path(), "still-first").outcome, LinkDelivery::Outcome::Taken);
    }
    EXPECT_EQ(SendLink(_dir.Path(), "link").outcome, LinkDelivery::Outcome::NoApp);
    // An app that was killed leaves its socket file behind.
    std::ofstream(LinkSocketPath(_dir.Path())) << "";
    // The plain file just written has no listener behind it, so Listen must replace it instead of
    // reporting a running app.
    LinkSocketServer next(Handler());
    ASSERT_FALSE(next.Listen(_dir.Path()));
    EXPECT_EQ(SendLink(_dir.Path(), "after").outcome, LinkDelivery::Outcome::Taken);
}

}  // namespace
}  // namespace quillora

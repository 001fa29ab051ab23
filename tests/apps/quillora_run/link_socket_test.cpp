/*
 * Exercises the link hand-over between a running app and the command that sends it a link, along
 * with the filter that decides which links belong to the app. Most of the tests start a
 * LinkSocketServer on a temporary folder, push a line through SendLink, and compare the outcome
 * the sender sees with the links the fixture's handler recorded. TestSocket plays the odd peers by
 * hand: a client that never finishes its line, a listener that never answers, and one run by
 * another user. A server must have listened successfully before a send can be taken.
 */
#include "apps/quillora/link_socket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "tests/support/patience.h"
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
        // RefuseForeignLink returns the reason for a refusal, so an empty optional means the link
        // is taken.
        EXPECT_EQ(!RefuseForeignLink(c.link, settings).has_value(), c.taken) << c.link;
    }
    EXPECT_EQ(*RefuseForeignLink("https://evil.test/x", settings),
              "not a link of this app: https://evil.test/x (its links start with "
              "https://quillora.app/album or http://127.0.0.1:4000/l)");
}

// A socket at `path`, however deep: reached through its folder's descriptor,
// as the app does.
class TestSocket {
  public:
    // The O_PATH descriptor only names the folder. An address such as "/proc/self/fd/7/name" stays
    // short whatever the folder's depth, but it resolves only while _folder is open, so the
    // descriptor is kept until destruction.
    explicit TestSocket(const std::filesystem::path& path)
        : _folder(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        _address.sun_family = AF_UNIX;
        const std::string text =
            "/proc/self/fd/" + std::to_string(_folder) + "/" + path.filename().string();
        // Copies at most one byte less than the array holds; _address starts zeroed, so the path
        // stays terminated.
        std::strncpy(_address.sun_path, text.c_str(), sizeof(_address.sun_path) - 1);
    }
    ~TestSocket() {
        ::close(fd);
        ::close(_folder);
    }
    TestSocket(const TestSocket&) = delete;
    TestSocket& operator=(const TestSocket&) = delete;

    bool Bind() { return ::bind(fd, Address(), sizeof(_address)) == 0; }
    bool Connect() { return ::connect(fd, Address(), sizeof(_address)) == 0; }

    // Public because tests call listen, send and poll on it directly; the destructor closes it, so
    // they must not.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

  private:
    const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&_address); }

    int _folder;
    sockaddr_un _address{};
};

class LinkSocketTest : public testing::Test {
  protected:
    // Returns a copy made under the lock, so a test can compare it while a server may still be
    // adding links.
    std::vector<std::string> Received() {
        std::lock_guard lock(_mutex);
        return _received;
    }
    // Any link containing "bad" is refused with the text "bad link" and not recorded; others are
    // recorded and taken. The lambda holds the fixture's address, so a server using it must end
    // before the fixture does, as the servers local to the test bodies do.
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
    ASSERT_FALSE(server.Listen(folder));

    struct stat socketFolder {};
    struct stat socket {};
    ASSERT_EQ(::stat(LinkSocketPath(folder).parent_path().c_str(), &socketFolder), 0);
    ASSERT_EQ(::stat(LinkSocketPath(folder).c_str(), &socket), 0);
    // The mask drops the file type bits that stat reports together with the permissions.
    EXPECT_EQ(socketFolder.st_mode & 0777, 0700u);
    EXPECT_EQ(socket.st_mode & 0777, 0600u);

    const auto taken = SendLink(folder, "link-one");
    EXPECT_EQ(taken.outcome, LinkDelivery::Outcome::Taken);
    const auto refused = SendLink(folder, "bad-one");
    EXPECT_EQ(refused.outcome, LinkDelivery::Outcome::Refused);
    EXPECT_EQ(refused.text, "bad link");
    // A second line would reach the app unchecked.
    EXPECT_EQ(SendLink(folder, "link-two\nbad").outcome, LinkDelivery::Outcome::Refused);
    // Had the two-line text been split at its newline, "link-two" would be listed here as well.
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
    // The plain file just written stands in for the leftover: Listen has to replace it rather than
    // fail because the path is taken.
    LinkSocketServer next(Handler());
    ASSERT_FALSE(next.Listen(_dir.Path()));
    EXPECT_EQ(SendLink(_dir.Path(), "after").outcome, LinkDelivery::Outcome::Taken);
}

TEST_F(LinkSocketTest, AClientTricklingBytesIsCutOffAtTheDeadlineOfTheWholeLine) {
    using namespace std::chrono_literals;
    // One second for the whole line. A limit restarted by each byte would never expire here, since
    // bytes come about every 50 ms.
    LinkSocketServer server(Handler(), 1s);
    ASSERT_FALSE(server.Listen(_dir.Path()));
    TestSocket socket(LinkSocketPath(_dir.Path()));
    ASSERT_TRUE(socket.Connect()) << std::strerror(errno);
    const int trickler = socket.fd;
    // A byte far more often than the deadline, never a newline.
    std::string answer;
    const auto giveUp = std::chrono::steady_clock::now() + testing_support::Patience;
    while (answer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
        (void)::send(trickler, "x", 1, MSG_NOSIGNAL);
        pollfd watched{trickler, POLLIN, 0};
        // The 50 ms wait also paces the loop: without an answer it times out and the next byte
        // goes out.
        if (::poll(&watched, 1, 50) == 1) {
            char buffer[256];
            const ssize_t n = ::recv(trickler, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    EXPECT_EQ(answer, "refused: no link came\n");
    EXPECT_EQ(SendLink(_dir.Path(), "next").outcome, LinkDelivery::Outcome::Taken);
    // The trickled bytes never reached the handler, and the server still serves the next client.
    EXPECT_EQ(Received(), std::vector<std::string>{"next"});
}

TEST_F(LinkSocketTest, OpenGivesUpOnAListenerThatNeverAnswers) {
    using namespace std::chrono_literals;
    const auto path = LinkSocketPath(_dir.Path());
    std::filesystem::create_directories(path.parent_path());
    TestSocket listener(path);
    ASSERT_TRUE(listener.Bind()) << std::strerror(errno);
    // Nobody calls accept: the kernel completes the connection from the backlog, so SendLink
    // connects and then waits for an answer until its 200 ms run out.
    ASSERT_EQ(::listen(listener.fd, 1), 0);
    const auto delivery = SendLink(_dir.Path(), "link", 200ms);
    EXPECT_EQ(delivery.outcome, LinkDelivery::Outcome::NoApp);
    EXPECT_EQ(delivery.text, "the app did not answer");
}

TEST_F(LinkSocketTest, OpenSendsNothingToAnotherUsersListener) {
    if (::geteuid() != 0) GTEST_SKIP() << "listening as another user needs root";
    const auto path = LinkSocketPath(_dir.Path());
    std::filesystem::create_directories(path.parent_path());
    // The child reports over `ready` whether it listens; `hold` carries no data, and its closing
    // tells the child to end.
    int ready[2], hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    TestSocket listener(path);
    ASSERT_TRUE(listener.Bind()) << std::strerror(errno);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Listens as nobody, keeps whatever it is sent unread, and ends when
        // the test closes its pipe.
        ::close(hold[1]);
        // The order matters: Linux gives a connecting client the credentials of the process that
        // called listen, so the child changes user first. The socket file was bound before the
        // fork and still belongs to root.
        const bool listening = ::setuid(65534) == 0 && ::listen(listener.fd, 1) == 0;
        (void)!::write(ready[1], listening ? "y" : "n", 1);
        char end;
        (void)!::read(hold[0], &end, 1);
        ::_exit(0);
    }
    ::close(hold[0]);
    char listening = 0;
    // Blocks until the child has reported, so the link is not sent before anyone listens.
    ASSERT_EQ(::read(ready[0], &listening, 1), 1);
    ASSERT_EQ(listening, 'y');
    const auto delivery = SendLink(_dir.Path(), "secret-link");
    EXPECT_EQ(delivery.outcome, LinkDelivery::Outcome::Refused);
    EXPECT_EQ(delivery.text, "the socket there is not this user's; the link was not sent");
    ::close(hold[1]);
    // The parent's write end of `hold` must be closed before this wait: the child's read returns
    // only at end of file, and both processes would otherwise wait for each other.
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const int fd : {ready[0], ready[1]}) ::close(fd);
}

}  // namespace
}  // namespace quillora

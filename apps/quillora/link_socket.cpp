/*
 * Carries one link from a client process to the running app over a Unix stream socket, and a
 * one-line answer back. The server makes a private folder, probes for a live listener, binds, then
 * starts one thread that polls the listener together with a stop pipe and answers connections one
 * after another. The client connects to the same path, checks who listens, writes the link and
 * reads the answer. Both sides share the path, the line format and the deadline helpers, so a
 * change for one must suit the other.
 */
#include "apps/quillora/link_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/backend/rest/endpoints.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// A link is one line; anything longer is not an address the app makes.
constexpr std::size_t kMaxLinkBytes = 8192;

std::string ErrnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool IsBelow(const std::string& link, const std::string& base) {
    if (base.empty() || link.compare(0, base.size(), base) != 0) return false;
    if (link.size() == base.size()) return true;
    const char next = link[base.size()];
    return next == '/' || next == '?' || next == '#' || base.back() == '/';
}

// The socket's address. A path longer than an address holds (deep data
// folders) is reached through the folder's open descriptor instead.
class SocketAddress {
  public:
    explicit SocketAddress(const fs::path& path) {
        _address.sun_family = AF_UNIX;
        std::string text = path.string();
        // The address must also hold the closing zero byte. With the 108 bytes Linux gives
        // sun_path, a path of 107 characters is used as it is and one of 108 goes through the
        // folder.
        if (text.size() >= sizeof(_address.sun_path)) {
            _folder = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (_folder < 0) return;
            text = "/proc/self/fd/" + std::to_string(_folder) + "/" + path.filename().string();
        }
        if (text.size() >= sizeof(_address.sun_path)) return;
        std::memcpy(_address.sun_path, text.c_str(), text.size() + 1);
        _valid = true;
    }
    ~SocketAddress() {
        if (_folder >= 0) ::close(_folder);
    }
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool Valid() const { return _valid; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&_address); }
    socklen_t Size() const { return sizeof(_address); }

  private:
    sockaddr_un _address{};
    // Must stay open while the address is in use: the short path names this descriptor, and the
    // kernel looks it up at bind or connect.
    int _folder = -1;
    bool _valid = false;
};

// Connected to the socket, or -1 with errno set.
int Connect(const SocketAddress& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, address.Get(), address.Size()) != 0) {
        // close may change errno, and SendLink builds its error text from the connect failure.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

using Clock = std::chrono::steady_clock;

// Until `fd` is ready for `events` or the deadline passes.
bool WaitUntil(int fd, short events, Clock::time_point deadline) {
    while (true) {
        // Worked out anew on each round, so a signal does not lengthen the wait. Rounded up, so
        // 0.4 ms left still polls for 1 ms, where cutting it off would give 0 and end the wait
        // early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

bool WriteAll(int fd, const std::string& text, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < text.size()) {
        if (!WaitUntil(fd, POLLOUT, deadline)) return false;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE, which by
        // default ends the process. MSG_DONTWAIT leaves the waiting to WaitUntil, where the
        // deadline holds.
        const ssize_t n =
            ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One line without its newline; nothing when the peer sent none by the
// deadline. The deadline covers the whole line: a peer sending a byte now and
// then must not hold the other side for ever.
std::optional<std::string> ReadLine(int fd, Clock::time_point deadline) {
    std::string line;
    char buffer[512];
    // Tested before each read, so a peer that sends no newline cannot grow the line without end;
    // the last read may go past the limit by one buffer.
    while (line.size() <= kMaxLinkBytes) {
        if (!WaitUntil(fd, POLLIN, deadline)) return std::nullopt;
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Zero means the peer closed. A line cut off before its newline is dropped, not passed on
        // as a shorter link.
        if (n <= 0) return std::nullopt;
        line.append(buffer, static_cast<std::size_t>(n));
        if (const auto end = line.find('\n'); end != std::string::npos) {
            line.resize(end);
            return line;
        }
    }
    return std::nullopt;
}

// Asks the kernel who is at the other end, so nothing the peer sends takes part in the answer. The
// server tests its clients with it and SendLink the listener. A failed query counts as another
// user.
bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// The socket's folder, the owner's alone.
std::optional<std::string> PrepareFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return "cannot make " + folder.string() + ": " + ec.message();
    struct stat info {};
    // lstat does not follow a symbolic link, so one in the folder's place fails the directory test
    // below even when it leads to a folder of this user.
    if (::lstat(folder.c_str(), &info) != 0) return ErrnoText("cannot read " + folder.string());
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return folder.string() + " is not a folder of this user; the app will not listen there";
    }
    if (::chmod(folder.c_str(), 0700) != 0) return ErrnoText("cannot protect " + folder.string());
    return std::nullopt;
}

}  // namespace

fs::path LinkSocketPath(const fs::path& dataDir) {
    return dataDir / "links" / "socket";
}

std::optional<std::string> RefuseForeignLink(const std::string& link,
                                             const engine::Settings& settings) {
    // Unsigned, so the bytes of UTF-8 characters count as 128 and up, not as negative numbers that
    // would fall below the space.
    for (const unsigned char c : link) {
        if (c <= ' ' || c == 0x7f) return "a link has no spaces or control characters";
    }
    const std::string shortLinks = backend::Endpoints::FromSettings(settings).linkDomain;
    if (IsBelow(link, settings.deepLinkBase) || IsBelow(link, shortLinks)) return std::nullopt;
    std::string text =
        "not a link of this app: " + link + " (its links start with " + settings.deepLinkBase;
    if (!shortLinks.empty()) text += " or " + shortLinks;
    return text + ")";
}

LinkSocketServer::LinkSocketServer(Handler handler, std::chrono::milliseconds patience)
    : _handler(std::move(handler)), _patience(patience) {}

LinkSocketServer::~LinkSocketServer() {
    // The thread must be over before its descriptors are closed below. The join waits for an
    // exchange under way, which may take one patience for reading and another for the reply,
    // besides the handler's own time.
    if (_thread.joinable()) {
        const char stop = 's';
        (void)!::write(_stopPipe[1], &stop, 1);
        _thread.join();
    }
    for (const int fd : {_listener, _stopPipe[0], _stopPipe[1]}) {
        if (fd >= 0) ::close(fd);
    }
    // The path is set once bind has succeeded, so a server whose Listen was turned away does not
    // remove the running app's socket.
    if (!_path.empty()) ::unlink(_path.c_str());
}

std::optional<std::string> LinkSocketServer::Listen(const fs::path& dataDir) {
    const fs::path path = LinkSocketPath(dataDir);
    if (auto error = PrepareFolder(path.parent_path())) return error;
    const SocketAddress address(path);
    if (!address.Valid()) return "cannot address the link socket " + path.string();
    // A connection that succeeds shows a live listener. This has to come before the unlink, which
    // would cut a running app off from its path.
    if (const int other = Connect(address); other >= 0) {
        ::close(other);
        return "an app already runs on " + dataDir.string() + "; hand it links with quillora open";
    }
    // What is left is the socket of an app that ended without removing it.
    ::unlink(path.c_str());
    _listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listener < 0) return ErrnoText("cannot make the link socket");
    if (::bind(_listener, address.Get(), address.Size()) != 0) {
        return ErrnoText("cannot bind " + path.string());
    }
    _path = path;
    if (::chmod(path.c_str(), 0600) != 0) return ErrnoText("cannot protect " + path.string());
    if (::listen(_listener, 8) != 0) return ErrnoText("cannot listen on " + path.string());
    if (::pipe2(_stopPipe, O_CLOEXEC) != 0) return ErrnoText("cannot make the stop pipe");
    // Started last, because Serve reads the listener and the stop pipe without a lock.
    _thread = std::thread([this] { Serve(); });
    return std::nullopt;
}

void LinkSocketServer::Serve() {
    pollfd watched[2] = {{_listener, POLLIN, 0}, {_stopPipe[0], POLLIN, 0}};
    while (true) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The stop goes before a waiting client, so ending the server does not begin another
        // exchange.
        if (watched[1].revents != 0) return;
        if ((watched[0].revents & POLLIN) == 0) continue;
        const int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        Answer(connection);
        ::close(connection);
    }
}

void LinkSocketServer::Answer(int connection) {
    // The answer gets a patience of its own: a reading of the line that ran
    // out must still be able to say so.
    const auto reply = [&](const std::string& text) {
        WriteAll(connection, text + "\n", Clock::now() + _patience);
    };
    if (!PeerIsThisUser(connection)) {
        return reply("refused: only this user may hand links to the app");
    }
    const auto link = ReadLine(connection, Clock::now() + _patience);
    if (!link) return reply("refused: no link came");
    const auto refusal = _handler(*link);
    reply(refusal ? "refused: " + *refusal : std::string("ok"));
}

LinkDelivery SendLink(const fs::path& dataDir, const std::string& link,
                      std::chrono::milliseconds patience) {
    // The socket speaks in lines: a second line would pass unchecked.
    if (link.find_first_of("\r\n") != std::string::npos) {
        return {LinkDelivery::Outcome::Refused, "a link is one line"};
    }
    const SocketAddress address(LinkSocketPath(dataDir));
    if (!address.Valid()) return {LinkDelivery::Outcome::NoApp, "no app runs there"};
    const int fd = Connect(address);
    if (fd < 0) return {LinkDelivery::Outcome::NoApp, ErrnoText("no app answers")};
    // Whoever listens there receives the link: in a folder another user can
    // write, that may be another user's program.
    if (!PeerIsThisUser(fd)) {
        ::close(fd);
        return {LinkDelivery::Outcome::Refused,
                "the socket there is not this user's; the link was not sent"};
    }
    // One deadline for sending and reading together, so a slow app cannot use up the patience
    // twice.
    const auto deadline = Clock::now() + patience;
    std::optional<std::string> answer;
    if (WriteAll(fd, link + "\n", deadline)) answer = ReadLine(fd, deadline);
    ::close(fd);
    if (!answer) return {LinkDelivery::Outcome::NoApp, "the app did not answer"};
    if (*answer == "ok") return {LinkDelivery::Outcome::Taken, {}};
    const std::string prefix = "refused: ";
    // Drops the prefix that Answer adds: "refused: no link came" becomes "no link came". An answer
    // without it is passed on whole, still as a refusal.
    return {LinkDelivery::Outcome::Refused,
            answer->rfind(prefix, 0) == 0 ? answer->substr(prefix.size()) : *answer};
}

}  // namespace quillora

/*
 * Both ends of a one-line exchange over a Unix socket. Listen claims the folder and the socket,
 * then starts a thread that takes one connection at a time, checks the peer's user, reads a line,
 * passes it to the handler and writes back "ok" or "refused: " with the reason. SendLink is the
 * other end and turns that answer into a LinkDelivery. The destructor wakes the thread through a
 * pipe and joins it before closing the descriptors it polls.
 */
#include "apps/quillora/link_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/backend/rest/endpoints.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// A link is one line; anything longer is not an address the app makes.
constexpr std::size_t kMaxLinkBytes = 8192;

// Reads errno, so it belongs directly after the call that failed.
std::string ErrnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// A matching prefix is not enough: below the base "abc" are "abc/1" and "abc?x", but not "abcd". A
// base that ends in a slash has already closed its last part, so anything may follow it. An empty
// base matches nothing, so an unset domain lets no link through.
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
        // The terminating zero needs room as well: of Linux's 108 bytes a path may fill 107, and
        // one of 108 characters takes the detour.
        if (text.size() >= sizeof(_address.sun_path)) {
            _folder = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (_folder < 0) return;
            text = "/proc/self/fd/" + std::to_string(_folder) + "/" + path.filename().string();
        }
        // The file name alone may still make the text too long. The address then stays invalid, so
        // callers check Valid() before they use Get().
        if (text.size() >= sizeof(_address.sun_path)) return;
        std::memcpy(_address.sun_path, text.c_str(), text.size() + 1);
        _valid = true;
    }
    // The /proc path resolves through this descriptor, so it stays open as long as the address may
    // be used.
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
    int _folder = -1;
    bool _valid = false;
};

// Connected to the socket, or -1 with errno set.
int Connect(const SocketAddress& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, address.Get(), address.Size()) != 0) {
        // close() may change errno, which SendLink puts into its message.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // send() may take only part of the text, so the loop goes on from what is done.
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE, which would by
        // default end the process.
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One line without its newline; nothing when the peer sent none in time.
std::optional<std::string> ReadLine(int fd) {
    std::string line;
    char buffer[512];
    // The size is tested before each read: 8192 bytes without a newline still allow one more, 8193
    // end the loop.
    while (line.size() <= kMaxLinkBytes) {
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the peer closed before its newline; a receive timeout arrives here as an
        // error.
        if (n <= 0) return std::nullopt;
        line.append(buffer, static_cast<std::size_t>(n));
        if (const auto end = line.find('\n'); end != std::string::npos) {
            // Anything received after the first newline is dropped.
            line.resize(end);
            return line;
        }
    }
    return std::nullopt;
}

// The socket's folder, the owner's alone.
std::optional<std::string> PrepareFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return "cannot make " + folder.string() + ": " + ec.message();
    // lstat() looks at the entry itself, so a symbolic link in the folder's place fails the
    // directory test below.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return ErrnoText("cannot read " + folder.string());
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return folder.string() + " is not a folder of this user; the app will not listen there";
    }
    // Needed even after create_directories, since the folder may have existed before with wider
    // rights.
    if (::chmod(folder.c_str(), 0700) != 0) return ErrnoText("cannot protect " + folder.string());
    return std::nullopt;
}

}  // namespace

fs::path LinkSocketPath(const fs::path& dataDir) {
    return dataDir / "links" / "socket";
}

std::optional<std::string> RefuseForeignLink(const std::string& link,
                                             const engine::Settings& settings) {
    // Unsigned matters here: as signed chars, the bytes of UTF-8 letters would be negative and
    // count as control characters.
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

LinkSocketServer::LinkSocketServer(Handler handler) : _handler(std::move(handler)) {}

LinkSocketServer::~LinkSocketServer() {
    if (_thread.joinable()) {
        const char stop = 's';
        (void)!::write(_stopPipe[1], &stop, 1);
        _thread.join();
    }
    // After the join, because Serve polls two of these. Those a failed Listen never opened are
    // still -1.
    for (const int fd : {_listener, _stopPipe[0], _stopPipe[1]}) {
        if (fd >= 0) ::close(fd);
    }
    // The path is set only once bind has succeeded, so a server turned away by a running app does
    // not remove that app's socket.
    if (!_path.empty()) ::unlink(_path.c_str());
}

std::optional<std::string> LinkSocketServer::Listen(const fs::path& dataDir) {
    const fs::path path = LinkSocketPath(dataDir);
    if (auto error = PrepareFolder(path.parent_path())) return error;
    const SocketAddress address(path);
    if (!address.Valid()) return "cannot address the link socket " + path.string();
    // Only a live listener accepts; a leftover socket file refuses the connection. The probe sends
    // nothing, so the other app sees it close without a link.
    if (const int other = Connect(address); other >= 0) {
        ::close(other);
        return "an app already runs on " + dataDir.string() + "; hand it links with quillora open";
    }
    // What is left is the socket of an app that ended without removing it.
    ::unlink(path.c_str());
    _listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listener < 0) return ErrnoText("cannot make the link socket");
    // bind() fails on a path that exists, hence the unlink before it.
    if (::bind(_listener, address.Get(), address.Size()) != 0) {
        return ErrnoText("cannot bind " + path.string());
    }
    // Recorded before the remaining steps, so that the destructor removes the file even if one of
    // them fails.
    _path = path;
    if (::chmod(path.c_str(), 0600) != 0) return ErrnoText("cannot protect " + path.string());
    if (::listen(_listener, 8) != 0) return ErrnoText("cannot listen on " + path.string());
    // Has to exist before the thread starts, since Serve copies its reading end at once.
    if (::pipe2(_stopPipe, O_CLOEXEC) != 0) return ErrnoText("cannot make the stop pipe");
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
        // The stop pipe is looked at first, so a connection waiting at shutdown is not accepted
        // any more.
        if (watched[1].revents != 0) return;
        if ((watched[0].revents & POLLIN) == 0) continue;
        const int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        Answer(connection);
        ::close(connection);
    }
}

void LinkSocketServer::Answer(int connection) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    // The kernel supplies these credentials, so they do not depend on what the peer writes.
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != ::geteuid()) {
        WriteAll(connection, "refused: only this user may hand links to the app\n");
        return;
    }
    // A peer that connects and sends nothing must not hold the app's links up.
    timeval patience{5, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    const auto link = ReadLine(connection);
    if (!link) {
        WriteAll(connection, "refused: no link came\n");
        return;
    }
    // Runs on the server's thread, so the next connection waits until the handler returns.
    const auto refusal = _handler(*link);
    WriteAll(connection, refusal ? "refused: " + *refusal + "\n" : std::string("ok\n"));
}

LinkDelivery SendLink(const fs::path& dataDir, const std::string& link) {
    // The socket speaks in lines: a second line would pass unchecked.
    if (link.find_first_of("\r\n") != std::string::npos) {
        return {LinkDelivery::Outcome::Refused, "a link is one line"};
    }
    const SocketAddress address(LinkSocketPath(dataDir));
    if (!address.Valid()) return {LinkDelivery::Outcome::NoApp, "no app runs there"};
    const int fd = Connect(address);
    if (fd < 0) return {LinkDelivery::Outcome::NoApp, ErrnoText("no app answers")};
    std::optional<std::string> answer;
    if (WriteAll(fd, link + "\n")) answer = ReadLine(fd);
    ::close(fd);
    // Covers a failed write as well as a connection that ended before a whole line came.
    if (!answer) return {LinkDelivery::Outcome::NoApp, "the app did not answer"};
    if (*answer == "ok") return {LinkDelivery::Outcome::Taken, {}};
    const std::string prefix = "refused: ";
    // "refused: no link came" becomes "no link came"; an answer without the prefix is passed on
    // whole.
    return {LinkDelivery::Outcome::Refused,
            answer->rfind(prefix, 0) == 0 ? answer->substr(prefix.size()) : *answer};
}

}  // namespace quillora

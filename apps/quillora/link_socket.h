#pragma once
// Links handed to the app that runs on a data folder: `quillora open` writes
// one line to a local socket in that folder and reads back whether the app
// took it. The socket is the owner's alone (0600 in a 0700 folder, and the
// peer's user is checked), so no other account can steer the app; `open`
// checks the listener's user likewise, so no other account receives a link.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/engine/settings.h"

namespace quillora {

// How long either side waits for the whole exchange of one link.
inline constexpr std::chrono::milliseconds kLinkExchangePatience{5000};

// The socket of the app running on `dataDir`.
std::filesystem::path LinkSocketPath(const std::filesystem::path& dataDir);

// Why `link` is not one of ours: neither below the deep-link base nor on the
// short-link domain of `settings`. Nothing when it is.
std::optional<std::string> RefuseForeignLink(const std::string& link,
                                             const engine::Settings& settings);

class LinkSocketServer {
  public:
    // Answers a link: the refusal text, or nothing when taken. Called on the
    // server's own thread.
    using Handler = std::function<std::optional<std::string>(const std::string& link)>;

    // `patience`: how long one client may take over its whole exchange; the
    // server answers one at a time.
    explicit LinkSocketServer(Handler handler,
                              std::chrono::milliseconds patience = kLinkExchangePatience);
    ~LinkSocketServer();
    LinkSocketServer(const LinkSocketServer&) = delete;
    LinkSocketServer& operator=(const LinkSocketServer&) = delete;

    // Listens on the socket of `dataDir`; the error text when another app
    // already listens there or the socket cannot be made.
    std::optional<std::string> Listen(const std::filesystem::path& dataDir);

  private:
    void Serve();
    void Answer(int connection);

    Handler _handler;
    std::chrono::milliseconds _patience;
    std::filesystem::path _path;
    int _listener = -1;
    int _stopPipe[2] = {-1, -1};
    std::thread _thread;
};

struct LinkDelivery {
    enum class Outcome { Taken, Refused, NoApp };
    Outcome outcome = Outcome::NoApp;
    std::string text;  // the refusal, or why no app answered
};

// Hands `link` to the app running on `dataDir`, waiting at most `patience`
// for the whole exchange. A listener of another user is refused unsent.
LinkDelivery SendLink(const std::filesystem::path& dataDir, const std::string& link,
                      std::chrono::milliseconds patience = kLinkExchangePatience);

}  // namespace quillora
